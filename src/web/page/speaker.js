// The PC speaker's beep for a key the full buffer refuses, as an AT BIOS
// sounds it: a square wave from the timer's 1,193,182 Hz divided by 678
// (1760 Hz), for 1/16 s. Through Web Audio, whose context a browser lets
// run only once the visitor has pressed something on the page: each key
// press wakes it, so the beep that key may bring is never held back, and it
// sleeps again once nothing has sounded for a while (a running context
// keeps the browser's audio thread busy, an idle page too). The visitor
// can turn the beep off; the page remembers it.
const FREQUENCY = 1193182 / 678;
const LENGTH = 1 / 16;
// A square wave at full scale is far louder than the speaker's few
// centimetres.
const VOLUME = 0.15;
const SETTING = 'typeahead-beep';
// How long the audio stays awake after a key or a beep.
const AWAKE_MS = 500;

export class Speaker {
  // switchBox: the checkbox that turns the beep on and off.
  constructor(switchBox) {
    this.switchBox = switchBox;
    this.context = null;
    this.endsAt = 0;  // in the context's time
    this.started = 0;  // beeps begun, and those the audio has played out
    this.sounded = 0;
    this.sleepTimer = 0;
    switchBox.checked = remembered() !== 'off';
    switchBox.addEventListener('change', () => remember(switchBox.checked ? 'on' : 'off'));
  }

  // From a key press.
  wake() {
    if (!this.switchBox.checked) return;
    if (!this.context) this.context = new AudioContext();
    if (this.context.state === 'suspended') this.context.resume();
    this.sleepLater();
  }

  // Suspended once no beep sounds: the next key press resumes it.
  sleepLater() {
    clearTimeout(this.sleepTimer);
    this.sleepTimer = setTimeout(() => {
      if (this.context.currentTime >= this.endsAt) this.context.suspend();
      else this.sleepLater();
    }, AWAKE_MS);
  }

  // One at a time, as the speaker: a beep while one sounds adds nothing.
  beep() {
    if (!this.switchBox.checked || !this.context) return;
    const now = this.context.currentTime;
    if (now < this.endsAt) return;
    const tone = new OscillatorNode(this.context, { type: 'square', frequency: FREQUENCY });
    const volume = new GainNode(this.context, { gain: VOLUME });
    tone.connect(volume).connect(this.context.destination);
    tone.onended = () => {
      this.sounded++;
      volume.disconnect();
      this.sleepLater();
    };
    tone.start(now);
    tone.stop(now + LENGTH);
    this.endsAt = now + LENGTH;
    this.started++;
  }

  // For tests: what was begun and played, and the audio's state.
  state() {
    return { on: this.switchBox.checked, started: this.started, sounded: this.sounded,
             audio: this.context ? this.context.state : null };
  }
}

// A browser that keeps no site data (all cookies blocked) refuses the
// storage itself: the beep is then on at every visit.
function remembered() {
  try {
    return localStorage.getItem(SETTING);
  } catch {
    return null;
  }
}

function remember(value) {
  try {
    localStorage.setItem(SETTING, value);
  } catch {
    // as above: not remembered
  }
}
