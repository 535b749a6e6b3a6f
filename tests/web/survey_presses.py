"""The presses of DOSBox's key survey (tests/term/survey/dosbox_reference.txt,
made by tests/dos/key_survey.sh) for the page's tests: what the BIOS stored
for each, and each press's key as KeyboardEvent.code names it."""
import os

REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'term', 'survey',
                         'dosbox_reference.txt')


def data_lines(path):
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith('#'):
                yield line


# The key each xdotool key symbol of the survey is, as KeyboardEvent.code
# names it.
CODES = {
    'Escape': 'Escape', 'minus': 'Minus', 'equal': 'Equal', 'BackSpace': 'Backspace',
    'Tab': 'Tab', 'bracketleft': 'BracketLeft', 'bracketright': 'BracketRight',
    'Return': 'Enter', 'semicolon': 'Semicolon', 'apostrophe': 'Quote', 'grave': 'Backquote',
    'backslash': 'Backslash', 'comma': 'Comma', 'period': 'Period', 'slash': 'Slash',
    'space': 'Space', 'KP_Multiply': 'NumpadMultiply', 'KP_Home': 'Numpad7',
    'KP_Up': 'Numpad8', 'KP_Prior': 'Numpad9', 'KP_Subtract': 'NumpadSubtract',
    'KP_Left': 'Numpad4', 'KP_Begin': 'Numpad5', 'KP_Right': 'Numpad6', 'KP_Add': 'NumpadAdd',
    'KP_End': 'Numpad1', 'KP_Down': 'Numpad2', 'KP_Next': 'Numpad3', 'KP_Insert': 'Numpad0',
    'KP_Delete': 'NumpadDecimal', 'KP_Enter': 'NumpadEnter', 'KP_Divide': 'NumpadDivide',
    'Insert': 'Insert', 'Delete': 'Delete', 'Home': 'Home', 'End': 'End', 'Prior': 'PageUp',
    'Next': 'PageDown', 'Up': 'ArrowUp', 'Down': 'ArrowDown', 'Left': 'ArrowLeft',
    'Right': 'ArrowRight', '94': 'IntlBackslash',
    **{c: 'Key' + c.upper() for c in 'abcdefghijklmnopqrstuvwxyz'},
    **{c: 'Digit' + c for c in '0123456789'},
    **{f'F{n}': f'F{n}' for n in range(1, 13)},
}


def read_reference(path):
    """press -> the slots the BIOS stores, in the file's order."""
    reference = {}
    for line in data_lines(path):
        words = line.split()
        values = [] if words[3] == '-' else [int(w, 16) for w in words[3:]]
        reference[words[0]] = tuple(zip(values[0::2], values[1::2]))
    return reference


def key_code(press):
    """The code of the key of a press ('shift+KP_Home': 'Numpad7')."""
    return CODES[press.split('+')[-1]]
