// The blocks of candidates other threads make ahead of the drawing thread: candidate for
// candidate the stream a cursor of its own makes, across the ring's wrap, whether the
// blocks come from makers racing the reader, from a ring the makers filled before the reader
// began, or from the reader alone.
#include "parallel/ring.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "parallel/chain.hpp"

namespace {

// Reads the stream through the ring and through a cursor of its own, from the start to
// `length`, seeking forward now and then as the drawing loop does at each size.
void readAlike(const rb::IndexChain& chain, rb::BlockRing& ring, long long length,
               std::uint32_t seed) {
  rb::ChainCursor fed(&chain);
  fed.ring = &ring;
  rb::ChainCursor own(&chain);
  std::mt19937 g(seed);
  while (fed.pos < length) {
    if (g() % 997 == 0) {
      // On from where it stands, or a little further (a size's draws end and the next
      // begins where they end; nothing may go back).
      const long long to = fed.pos + static_cast<long long>(g() % 3);
      fed.seek(to);
      own.seek(to);
    }
    const long long at = fed.pos;
    ASSERT_EQ(fed.next(), own.next()) << "candidate " << at;
  }
}

struct Makers {
  rb::BlockRing& ring;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  Makers(rb::BlockRing& r, int n) : ring(r) {
    for (int t = 0; t < n; ++t)
      threads.emplace_back([this] {
        while (!stop.load(std::memory_order_relaxed)) ring.produce();
      });
  }
  ~Makers() {
    stop.store(true);
    for (auto& t : threads) t.join();
  }
};

TEST(BlockRing, ReaderSeesTheStreamItsOwnCursorMakes) {
  const long long length = 3LL * rb::BlockRing::kRing * rb::BlockRing::kBlock + 1234;
  for (const int n : {1, 37, 500}) {
    SCOPED_TRACE(n);
    auto chain = std::make_unique<rb::IndexChain>();
    chain->open(-1234, 4321, n, nullptr);
    auto ring = std::make_unique<rb::BlockRing>();
    {
      SCOPED_TRACE("makers racing the reader");
      ring->open(chain.get());
      Makers m(*ring, 3);
      readAlike(*chain, *ring, length, 1u);
    }
    {
      SCOPED_TRACE("a ring filled before the reader began");
      ring->open(chain.get());
      Makers m(*ring, 2);
      while (ring->wantsBlock()) std::this_thread::yield();
      readAlike(*chain, *ring, length, 2u);
    }
    {
      SCOPED_TRACE("the reader alone");
      ring->open(chain.get());
      readAlike(*chain, *ring, length, 3u);
    }
  }
}

// A maker held between taking a block and making it, as a busy machine holds a thread: the
// reader, finding the block taken and not made, makes its own copy and reads on; the
// stream is the same, and so it is once the maker has finished the block late.
TEST(BlockRing, AReaderWhoseBlockIsHeldUpMakesItsOwnCopy) {
  const long long length = 2LL * rb::BlockRing::kRing * rb::BlockRing::kBlock + 77;
  auto chain = std::make_unique<rb::IndexChain>();
  chain->open(-1234, 4321, 37, nullptr);
  auto ring = std::make_unique<rb::BlockRing>();
  ring->open(chain.get());
  struct Hold {
    long long block = 5;
    std::atomic<bool> held{false}, released{false};
  } hold;
  ring->whileTakenContext = &hold;
  ring->whileTaken = [](void* c, long long b) {
    auto& h = *static_cast<Hold*>(c);
    if (b != h.block) return;
    h.held.store(true);
    while (!h.released.load()) std::this_thread::yield();
  };
  {
    Makers m(*ring, 2);
    // Let go on every way out, a failed assertion's too, before the makers are joined.
    struct Release {
      std::atomic<bool>& r;
      ~Release() { r.store(true); }
    } release{hold.released};
    // The held maker has taken block 5; the other fills the rest of the ring.
    while (!hold.held.load() || ring->wantsBlock()) std::this_thread::yield();
    rb::ChainCursor fed(chain.get());
    fed.ring = ring.get();
    rb::ChainCursor own(chain.get());
    // Past the held block, which the reader can only have had from its own copy, and on
    // round the ring, whose slot of block 5 stays taken until the maker is let go.
    const long long late = (hold.block + rb::BlockRing::kRing + 3) * rb::BlockRing::kBlock;
    while (fed.pos < length) {
      if (fed.pos == late) hold.released.store(true);
      const long long at = fed.pos;
      ASSERT_EQ(fed.next(), own.next()) << "candidate " << at;
    }
  }
  ring->whileTaken = nullptr;
}

}  // namespace
