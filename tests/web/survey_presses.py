"""The presses of DOSBox's key survey (tests/term/survey/dosbox_reference.txt,
made by tests/dos/key_survey.sh) for the page's tests: what the BIOS stored
for each, and each press's key as KeyboardEvent.code names it; and the same
for the surveys of other countries' keyboards, whose keys are X key codes."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = os.path.join(HERE, '..', 'term', 'survey', 'dosbox_reference.txt')
# The layouts: the X layout of each, and DOSBox's KEYB survey of it.
LAYOUTS = {'de': 'de', 'fr': 'fr', 'uk': 'gb', 'es': 'es'}


def layout_reference(layout):
    return os.path.join(HERE, '..', 'term', 'survey', f'dosbox_reference_{layout}.txt')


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


# The main block by X key code, as KeyboardEvent.code names each key.
KEY_CODES = {
    **{10 + i: 'Digit' + c for i, c in enumerate('1234567890')},
    20: 'Minus', 21: 'Equal',
    **{24 + i: 'Key' + c for i, c in enumerate('QWERTYUIOP')},
    34: 'BracketLeft', 35: 'BracketRight',
    **{38 + i: 'Key' + c for i, c in enumerate('ASDFGHJKL')},
    47: 'Semicolon', 48: 'Quote', 49: 'Backquote', 51: 'Backslash',
    **{52 + i: 'Key' + c for i, c in enumerate('ZXCVBNM')},
    59: 'Comma', 60: 'Period', 61: 'Slash', 65: 'Space', 94: 'IntlBackslash',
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
    """The code of the key of a press, its last key where it has several
    ('shift+KP_Home': 'Numpad7', '21,26': 'KeyE')."""
    key = press.split(',')[-1].split('+')[-1]
    return KEY_CODES[int(key)] if key.isdigit() and int(key) in KEY_CODES else CODES[key]
