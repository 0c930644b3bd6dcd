// The game's sound on the audio thread: plays, in order, the blocks of interleaved samples the
// page posts to the node's port (audio-output.js), so a long frame on the page's thread does not
// break the sound while blocks are queued. With none queued it plays silence and counts an
// underflow. Every few render quanta it tells the page what it has played.
'use strict';

// Render quanta between two reports to the page (128 frames each: about 23 ms at 44.1 kHz).
const kReportQuanta = 8;

class BlockhopOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.channels = options.processorOptions.channels;
    this.blocks = [];  // Float32Arrays of interleaved samples, oldest first
    this.offset = 0;   // frames of blocks[0] already played
    this.played = 0;   // frames played from blocks
    this.blocksPlayed = 0;
    this.underflows = 0;  // render quanta that ran out of blocks
    this.silentFrames = 0;
    this.started = false;  // silence before the first block is no underflow
    this.quanta = 0;
    this.port.onmessage = (event) => {
      this.blocks.push(event.data);
      this.started = true;
    };
  }

  // Fills the quantum from the queued blocks, deinterleaving; what no block covers stays silent
  // (the outputs come zeroed).
  process(inputs, outputs) {
    const out = outputs[0];
    const frames = out[0].length;
    const channels = this.channels;
    let filled = 0;
    while (filled < frames && this.blocks.length > 0) {
      const block = this.blocks[0];
      const blockFrames = block.length / channels;
      const n = Math.min(frames - filled, blockFrames - this.offset);
      for (let c = 0; c < out.length; ++c) {
        const data = out[c];
        const from = c % channels;
        for (let i = 0; i < n; ++i) data[filled + i] = block[(this.offset + i) * channels + from];
      }
      filled += n;
      this.offset += n;
      if (this.offset === blockFrames) {
        this.blocks.shift();
        this.offset = 0;
        ++this.blocksPlayed;
      }
    }
    this.played += filled;
    if (filled < frames && this.started) {
      ++this.underflows;
      this.silentFrames += frames - filled;
    }
    if (++this.quanta % kReportQuanta === 0) this.report();
    return true;
  }

  report() {
    this.port.postMessage({
      played: this.played,
      blocksPlayed: this.blocksPlayed,
      underflows: this.underflows,
      silentFrames: this.silentFrames,
      time: currentTime,
    });
  }
}

registerProcessor('blockhop-output', BlockhopOutput);
