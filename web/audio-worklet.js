// The game's sound on the audio thread: plays the blocks of samples that the page mixes (web/
// audio.js) in the order they come, and says how many it still holds whenever it finishes one,
// or once when it has run dry, so that the page sends more. A gap plays as silence.
class DeadwaveFeed extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];  // each an array of one Float32Array per channel
    this.offset = 0;   // frames of blocks[0] already played
    this.asked = false;
    this.port.onmessage = (e) => {
      this.blocks.push(e.data);
      this.asked = false;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const frames = out[0].length;
    let written = 0;
    while (written < frames && this.blocks.length) {
      const block = this.blocks[0];
      const n = Math.min(frames - written, block[0].length - this.offset);
      for (let c = 0; c < out.length; ++c)
        out[c].set(block[Math.min(c, block.length - 1)].subarray(this.offset, this.offset + n), written);
      written += n;
      this.offset += n;
      if (this.offset === block[0].length) {
        this.blocks.shift();
        this.offset = 0;
        this.port.postMessage(this.blocks.length);
      }
    }
    if (!this.blocks.length && !this.asked) {
      this.asked = true;
      this.port.postMessage(0);
    }
    return true;
  }
}

registerProcessor('deadwave-feed', DeadwaveFeed);
