// The draws of per-sample streams (random/wide.hpp): sets above URANDPTS locations, and
// smaller ones when the run asks for them. Sample j of a size has a generator of its own,
// keyed by the seeds at the set's start, the size and j, so that the pool's threads draw
// every sample themselves, just before they gather it, and nothing is drawn in order on
// one thread. What it guarantees: every sample, and the seeds handed on to the next set,
// depend on the seeds at the set's start, the set and the sizes alone, never on the
// thread count, on which thread drew what, or on how the set ended.
#include "bootstrap/draws.hpp"
#include "random/wide.hpp"

namespace rb {

namespace {

class StreamDraws final : public SampleDraws, public SampleMaker {
 public:
  explicit StreamDraws(const DrawContext& c) : c_(c), key_(streamKey(c.rs.SEED1, c.rs.SEED2)) {}

  void draw(RecordSink&, int SAMSIZ, int j, std::span<bool> flags) override {
    // The same sample again (no polygon): on along its generator.
    if (SAMSIZ != size_ || j != sample_) {
      gen_ = sampleStream(key_, SAMSIZ, j - 1);
      size_ = SAMSIZ;
      sample_ = j;
    }
    drawWide(gen_, c_.set.NPTS, SAMSIZ, flags, c_.includes(SAMSIZ));
  }

  void openStretch(BootPool& pool, long long first, long long) override {
    pool_ = &pool;
    first_ = first;
    made_ = Made{key_, c_.sizes.data() + first, c_.set.NPTS, c_.plan.rank.data()};
    pool.open(c_.plan, c_.poly, c_.rs.NBOOT,
              std::span<const int>(c_.sizes).subspan(static_cast<std::size_t>(first)),
              BankLayout{kDrawAhead, 0, 0, 0}, false, 0, 0, this);
  }

  // On every thread at once: reads only what openStretch put in made_.
  void make(int s, int j, std::uint64_t* bits) const override {
    const int SAMSIZ = made_.sizes[s];
    WideGen g = sampleStream(made_.key, SAMSIZ, j);
    drawWideBits(g, made_.NPTS, SAMSIZ, SAMSIZ <= made_.NPTS / 2, made_.rank, bits);
  }

  // Nothing to draw here: the whole step goes to the threads at once.
  void drawStep(int s, StepDraw& d) override {
    d = StepDraw{};
    pool_->startStep(s);
    d.drawn = c_.rs.NBOOT;
    pool_->publishRange(s, 0, d.drawn, c_.sizeOf(first_ + s));
  }

  // Nothing to go back to: the sample is made again from its key.
  bool restoreAfter(int, int) override {
    size_ = -1;
    return false;
  }

  void handOn() override { handOnStreams(c_.rs); }

 private:
  const DrawContext& c_;
  const std::uint64_t key_;
  BootPool* pool_ = nullptr;
  long long first_ = 0;
  // What make() reads, on a cache line of its own: the context lives on the stack of the
  // thread that draws, whose writes nearby would take the line from every other core.
  struct alignas(64) Made {
    std::uint64_t key = 0;
    const int* sizes = nullptr;  // the stretch's sizes, from its first
    int NPTS = 0;
    const int* rank = nullptr;
  } made_;
  // The sample drawn one at a time last, and its generator as it left it.
  int size_ = -1, sample_ = 0;
  WideGen gen_{};
};

}  // namespace

bool drawnByStreams(const LOCSET& set, const RUNSET& rs, const BootHooks& hooks) {
  const bool real = hooks.drawin == &DRAWIN && hooks.drawex == &DRAWEX;
  return real && (set.NPTS > URANDPTS || rs.DRAW == DrawKind::Streams);
}

void handOnStreams(RUNSET& rs) {
  streamSeedsAfter(streamKey(rs.SEED1, rs.SEED2), rs.SEED1, rs.SEED2);
}

std::unique_ptr<SampleDraws> streamDraws(const DrawContext& c) {
  return std::make_unique<StreamDraws>(c);
}

}  // namespace rb
