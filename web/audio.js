// The game's sound through an AudioWorklet where the browser has one. SDL mixes on the main thread
// and hands its blocks to a ScriptProcessorNode, which the browser also plays on the main thread
// (and which it has deprecated). Here the node SDL asks for is a feed: when the worklet
// (web/audio-worklet.js) runs low it asks for more, the feed has SDL mix a block as it would for
// the script processor, and posts it to the worklet, which plays it on the audio thread with a
// few blocks in hand, so a slow frame of the game does not break the sound. The blocks it asks
// for are mixed at the end of the game's next frame (window.deadwaveMixDue, called by the frame
// loop before it waits for the display), so mixing does not run as a task of its own that would
// hold up the display's next frame; only when the worklet is down to its last block does the feed
// mix at once. No shared memory or threads are needed. Where there is no AudioWorklet, or it
// fails to load, SDL's own script processor plays as before.
const BLOCKS_AHEAD = 3;
const feeds = new Set();
window.deadwaveMixDue = () => { for (const feed of feeds) feed.mixDue(); };

export function installAudioWorklet(workletUrl) {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context || typeof AudioWorkletNode !== 'function' || !('audioWorklet' in Context.prototype)) return false;
  const createScriptProcessor = Context.prototype.createScriptProcessor;

  class Feed {
    constructor(context, frames, channels) {
      this.kind = 'worklet';
      this.context = context;
      this.frames = frames;
      this.channels = channels;
      this.onaudioprocess = null;  // set by SDL: fills e.outputBuffer
      this.node = null;
      this.target = null;
      this.closed = false;
      this.blocksSent = 0;
      this.blocksPlayed = 0;
      this.held = 0;  // what the worklet last said it holds, and the blocks sent since
      feeds.add(this);
      context.audioWorklet.addModule(workletUrl).then(() => {
        if (this.closed) return;
        this.node = new AudioWorkletNode(context, 'deadwave-feed',
          { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [channels] });
        this.node.port.onmessage = (e) => this.heard(e.data);
        if (this.target) this.node.connect(this.target);
        this.topUp(0);
      }, (err) => {
        console.warn('deadwave: the audio worklet did not load, sound goes through a script processor: ' + err);
        this.fallBack();
      });
    }

    // The worklet finished a block and holds `held`: the rest wait for the frame's end unless it
    // is about to run dry.
    heard(held) {
      this.held = held;
      if (held <= 1) this.topUp(held);
    }

    mixDue() {
      if (this.node && this.kind === 'worklet' && this.held < BLOCKS_AHEAD) this.topUp(this.held);
    }

    // The worklet holds `held` blocks: mix and send the ones missing.
    topUp(held) {
      if (this.closed || !this.onaudioprocess) return;
      if (this.blocksSent > 0 && held < BLOCKS_AHEAD) this.blocksPlayed = this.blocksSent - held;
      for (let i = held; i < BLOCKS_AHEAD; ++i) {
        const data = Array.from({ length: this.channels }, () => new Float32Array(this.frames));
        this.onaudioprocess({ outputBuffer: { numberOfChannels: this.channels, length: this.frames,
          getChannelData: (c) => data[c] } });
        this.node.port.postMessage(data, data.map((d) => d.buffer));
        ++this.blocksSent;
      }
      this.held = Math.max(this.held, BLOCKS_AHEAD);
    }

    fallBack() {
      if (this.closed) return;
      const real = createScriptProcessor.call(this.context, this.frames, 0, this.channels);
      real.onaudioprocess = (e) => { if (this.onaudioprocess) this.onaudioprocess(e); };
      this.kind = 'script processor';
      this.node = real;
      if (this.target) real.connect(this.target);
    }

    connect(target) {
      this.target = target;
      if (this.node) this.node.connect(target);
    }

    disconnect() {
      this.closed = true;
      feeds.delete(this);
      this.target = null;
      if (this.node) this.node.disconnect();
    }
  }

  // SDL asks for an output-only processor (no inputs); anything else keeps the real one.
  Context.prototype.createScriptProcessor = function (frames, inputs, outputs) {
    if (inputs) return createScriptProcessor.call(this, frames, inputs, outputs);
    return new Feed(this, frames || 1024, outputs || 2);
  };
  return true;
}
