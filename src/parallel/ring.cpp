#include "parallel/ring.hpp"

namespace rb {

BlockRing::BlockRing()
    : ring_(std::make_unique<std::uint16_t[]>(static_cast<std::size_t>(kRing) * kBlock)),
      spare_(std::make_unique<std::uint16_t[]>(kBlock)) {}

void BlockRing::open(const IndexChain* chain) {
  chain_ = chain;
  for (auto& r : ready_) r.store(0, std::memory_order_relaxed);
  claimed_.store(0, std::memory_order_relaxed);
  reading_.store(0, std::memory_order_release);
}

bool BlockRing::slotFree(long long b) const {
  // The block kRing before b, which used the same slot, has been made (a thread that made
  // it late, after the reader had gone past it, may still be writing it).
  const long long before = b >= kRing ? b - kRing + 1 : 0;
  return ready_[static_cast<std::size_t>(b % kRing)].load(std::memory_order_acquire) == before;
}

void BlockRing::make(long long b) {
  chain_->fill(b * kBlock, kBlock, ring_.get() + static_cast<std::size_t>(b % kRing) * kBlock);
  ready_[static_cast<std::size_t>(b % kRing)].store(b + 1, std::memory_order_release);
}

bool BlockRing::produce() {
  long long b = claimed_.load(std::memory_order_relaxed);
  // Block b goes into the slot of block b - kRing, which the reader must have left.
  if (b >= reading_.load(std::memory_order_acquire) + kRing || !slotFree(b)) return false;
  if (!claimed_.compare_exchange_strong(b, b + 1, std::memory_order_relaxed)) return false;
  if (whileTaken != nullptr) whileTaken(whileTakenContext, b);
  make(b);
  return true;
}

const std::uint16_t* BlockRing::block(long long b) {
  reading_.store(b, std::memory_order_release);
  const std::atomic<long long>& ready = ready_[static_cast<std::size_t>(b % kRing)];
  for (int spins = 0; ready.load(std::memory_order_acquire) != b + 1; ++spins) {
    // Nobody has taken it: made here. The reader reads every block in turn, so the blocks
    // taken never lag behind the one it is on.
    long long c = b;
    if (slotFree(b) && claimed_.compare_exchange_strong(c, b + 1, std::memory_order_relaxed)) {
      make(b);
      break;
    }
    if (spins > kPatience) {
      // The thread making it has been held up (a busy machine takes its processor away):
      // the block is the same whoever makes it, so this thread makes its own copy.
      chain_->fill(b * kBlock, kBlock, spare_.get());
      return spare_.get();
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();  // another thread is making it: some microseconds
#endif
  }
  return ring_.get() + static_cast<std::size_t>(b % kRing) * kBlock;
}

}  // namespace rb
