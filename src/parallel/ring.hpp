// Blocks of the stream of candidates made ahead of one reader by the other threads.
//
// With a few threads the drawing thread splits every sample itself (splits ahead from
// guessed starts would cost the others more than they give), and the making of the
// candidates, about twice the work of the split, goes to the threads: block b of the stream
// is made by whichever thread gets to it first, into a ring of kRing slots that bounds how
// far ahead they go.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "parallel/chain.hpp"

namespace rb {

class BlockRing {
 public:
  static constexpr int kBlock = 4096;  // candidates
  static constexpr int kRing = 96;     // blocks

  BlockRing();

  // On from the start of chain's stream. No thread may be in produce() or block() meanwhile.
  void open(const IndexChain* chain);

  // Makes the next block if the ring has room and returns true; false when there is
  // nothing to do (the ring is full, or another thread has taken the block).
  bool produce();
  // Whether the blocks made ahead of the reader are down to half the ring: then making
  // more comes before any other work, since the drawing is what all else waits for.
  bool low() const {
    return claimed_.load(std::memory_order_relaxed) <
           reading_.load(std::memory_order_relaxed) + kRing / 2;
  }
  // Whether produce() would find a block to make, by a look that writes nothing: threads
  // with nothing else to do ask it over and over.
  bool wantsBlock() const {
    const long long b = claimed_.load(std::memory_order_relaxed);
    return b < reading_.load(std::memory_order_relaxed) + kRing && slotFree(b);
  }

  // The reader only. Block b, made by this thread if nobody else has taken it; b never
  // goes back.
  const std::uint16_t* block(long long b);

  // For tests: called in produce() between taking block b and making it, so that a test
  // can hold a maker there and the reader must make its own copy. Null in the program,
  // where it costs a test per block.
  void (*whileTaken)(void* context, long long b) = nullptr;
  void* whileTakenContext = nullptr;

 private:
  static constexpr int kPatience = 2048;  // pauses before the reader makes a block itself
  bool slotFree(long long b) const;
  void make(long long b);

  const IndexChain* chain_ = nullptr;
  std::unique_ptr<std::uint16_t[]> ring_;              // kRing x kBlock
  std::unique_ptr<std::uint16_t[]> spare_;             // the reader's own copy of a late block
  std::array<std::atomic<long long>, kRing> ready_{};  // block number + 1 held by each slot
  alignas(64) std::atomic<long long> claimed_{0};      // blocks taken by a maker
  alignas(64) std::atomic<long long> reading_{0};      // the block the reader is on
};

}  // namespace rb
