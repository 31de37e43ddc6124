// The page's sounds, made with the Web Audio API (no sound files): a move,
// a capture, a check, low time and the end of a game. Every sound asked for
// is recorded in `played` (for the browser tests), muted or not.
let context = null;
let muted = false;
export const played = [];

export function setMuted(value) {
  muted = !!value;
}

// Each sound: notes of [frequency Hz, start s, length s, gain].
const SOUNDS = {
  move: [[520, 0, 0.07, 0.25]],
  capture: [[300, 0, 0.06, 0.3], [220, 0.05, 0.08, 0.3]],
  check: [[880, 0, 0.08, 0.22], [660, 0.09, 0.1, 0.22]],
  lowtime: [[990, 0, 0.06, 0.2], [990, 0.12, 0.06, 0.2], [990, 0.24, 0.06, 0.2]],
  end: [[523, 0, 0.18, 0.2], [659, 0.12, 0.18, 0.2], [784, 0.24, 0.3, 0.2]],
};

export function play(kind) {
  played.push({ kind, muted });
  if (muted || !SOUNDS[kind]) return;
  try {
    context = context || new AudioContext();
    if (context.state === 'suspended') context.resume();
    const now = context.currentTime;
    for (const [frequency, start, length, gain] of SOUNDS[kind]) {
      const osc = context.createOscillator();
      const amp = context.createGain();
      osc.type = 'triangle';
      osc.frequency.value = frequency;
      amp.gain.setValueAtTime(gain, now + start);
      amp.gain.exponentialRampToValueAtTime(0.001, now + start + length);
      osc.connect(amp).connect(context.destination);
      osc.start(now + start);
      osc.stop(now + start + length + 0.02);
    }
  } catch (e) {
    // No audio here: the game goes on in silence.
  }
}
