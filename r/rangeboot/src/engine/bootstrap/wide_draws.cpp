// The draws of a set above URANDPTS locations: the 64-bit generator (random/wide.hpp),
// seeded from the run's seeds at the set's start, one sample after another on this
// thread, into the pool's packed flags directly (a large set's flags are many words). The
// generator is kept after each draw of the pool's stretch, per slot, and the seeds the
// run goes on with are drawn from it as the set leaves it, however the set ends.
#include "bootstrap/draws.hpp"
#include "random/wide.hpp"

namespace rb {

namespace {

class WideDraws final : public SampleDraws {
 public:
  explicit WideDraws(const DrawContext& c) : c_(c), gen_(wideSeed(c.rs.SEED1, c.rs.SEED2)) {}

  void draw(RecordSink&, int SAMSIZ, int, std::span<bool> flags) override {
    drawWide(gen_, c_.set.NPTS, SAMSIZ, flags, c_.includes(SAMSIZ));
  }

  void openStretch(BootPool& pool, long long first, long long) override {
    pool_ = &pool;
    const BankLayout layout{kDrawAhead, 0, 0, 0};
    gens_.resize(static_cast<std::size_t>(layout.banks) * MAXBOOT);
    pool.open(c_.plan, c_.poly, c_.rs.NBOOT,
              std::span<const int>(c_.sizes).subspan(static_cast<std::size_t>(first)), layout);
    first_ = first;
  }

  void drawStep(int s, StepDraw& d) override {
    BootPool& pool = *pool_;
    const int SAMSIZ = c_.sizeOf(first_ + s);
    const bool include = c_.includes(SAMSIZ);
    const std::size_t bank =
        static_cast<std::size_t>(s % pool.banks()) * static_cast<std::size_t>(MAXBOOT);
    d = StepDraw{};
    pool.startStep(s);
    while (d.drawn < c_.rs.NBOOT) {
      drawWideBits(gen_, c_.set.NPTS, SAMSIZ, include, c_.plan.rank.data(), pool.bits(s, d.drawn));
      gens_[bank + static_cast<std::size_t>(d.drawn)] = gen_;
      pool.publish(s, ++d.drawn);
    }
  }

  bool restoreAfter(int s, int j) override {
    gen_ =
        gens_[static_cast<std::size_t>(s % pool_->banks()) * MAXBOOT + static_cast<std::size_t>(j)];
    return true;
  }

  void handOn() override { wideSeedsAfter(gen_, c_.rs.SEED1, c_.rs.SEED2); }

 private:
  const DrawContext& c_;
  BootPool* pool_ = nullptr;
  long long first_ = 0;
  WideGen gen_;
  std::vector<WideGen> gens_;  // after each draw of the pool's stretch, per bank
};

}  // namespace

std::unique_ptr<SampleDraws> wideDraws(const DrawContext& c) {
  return std::make_unique<WideDraws>(c);
}

}  // namespace rb
