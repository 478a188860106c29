#include "bootstrap/drawn.hpp"

#include <algorithm>
#include <cstring>

#include "bootstrap/plan.hpp"
#include "bootstrap/sizes.hpp"
#include "console/records.hpp"
#include "console/sink.hpp"
#include "console/term.hpp"
#include "parallel/chain.hpp"
#include "parallel/pool.hpp"

namespace rb {

std::optional<DrawnSet> drawAhead(const LOCSET& set, const RUNSET& rs, BootPool& pool) {
  const int NPTS = set.NPTS;
  // What the bootstrap refuses, or draws by other routines, it meets itself.
  if (NPTS < 1 || NPTS > URANDPTS || set.XY.size() < 2 * static_cast<std::size_t>(NPTS))
    return std::nullopt;
  if (rs.NBOOT < 1 || rs.NBOOT > MAXBOOT) return std::nullopt;
  if (rs.SIZES.kind == SizeSchedule::Kind::Step && rs.INCR < 1) return std::nullopt;
  if (rs.DRAW != DrawKind::Urand) return std::nullopt;

  DrawnSet d;
  d.sizes = sampleSizes(rs, NPTS);
  d.nboot = rs.NBOOT;
  d.words = flagWords(NPTS);
  GatherPlan plan;
  decltype(&POLY) poly = nullptr;
  const int dups = makeGatherPlan(set, &POLY, plan, poly);
  if (dups < 0) return std::nullopt;
  d.flags.assign(
      d.sizes.size() * static_cast<std::size_t>(d.nboot) * static_cast<std::size_t>(d.words), 0);

  pool.open(plan, poly, rs.NBOOT, d.sizes, BankLayout{kDrawAhead, 0, 0, 0}, true, rs.SEED1,
            rs.SEED2);
  struct Closer {
    BootPool& p;
    ~Closer() { p.close(); }
  } closer{pool};
  ChainCursor cursor(&pool.chain());
  const bool fed = pool.threads() > 1;
  if (fed) cursor.ring = &pool.feedRing();

  // A subsample of four or more distinct locations always has a polygon; one of fewer may
  // not, and is then drawn again by the bootstrap: such sizes are tried here, and a set
  // that meets a subsample without one is left to the bootstrap.
  std::vector<double> pts(2 * static_cast<std::size_t>(NPTS));
  std::vector<double> work((static_cast<std::size_t>(NPTS) + 1) * NCWORK);
  const MatView PTS{pts.data(), NPTS}, WORK{work.data(), NPTS + 1};
  const GatherView gather = plan.view();
  NullSink quiet;
  for (std::size_t s = 0; s < d.sizes.size(); ++s) {
    const int SAMSIZ = d.sizes[s];
    const bool include = SAMSIZ <= NPTS / 2;
    const int picks = include ? SAMSIZ : NPTS - SAMSIZ;
    const bool mayFail = SAMSIZ - dups <= 3;
    for (int j = 0; j < d.nboot; ++j) {
      if (fed) pool.keepRingFed();
      auto* bits = const_cast<std::uint64_t*>(d.sample(s, j));
      if (!splitSample(cursor, NPTS, picks, include, bits)) return std::nullopt;
      if (!mayFail) continue;
      if (gather.gather(bits, PTS.col(1), PTS.col(2)) != SAMSIZ) return std::nullopt;
      double AREA = 0.0;
      int IERR = 0;
      PolyMsg MSG;
      MSG.fill(' ');
      poly(quiet, SAMSIZ, PTS, WORK, AREA, IERR, MSG);
      if (IERR != 0) return std::nullopt;
    }
  }
  pool.chain().seedsAfter(cursor.pos, d.SEED1, d.SEED2);
  pool.close();  // before the sizes it reads go with d
  return d;
}

namespace {

class DrawnDraws final : public SampleDraws {
 public:
  DrawnDraws(const DrawContext& c, const DrawnSet& d) : c_(c), d_(d) {}

  // Sample j (from 1) of a size drawn one at a time, by location.
  void draw(RecordSink& con, int SAMSIZ, int j, std::span<bool> flags) override {
    const std::size_t s = sizeIndex(SAMSIZ);
    // Drawn ahead were only samples that have polygons: none is drawn again.
    if (s == lastSize_ && j == lastSample_) wrong(con);
    lastSize_ = s;
    lastSample_ = j;
    const std::uint64_t* bits = d_.sample(s, j - 1);
    const int* rank = c_.plan.rank.data();
    for (int i = 0; i < c_.set.NPTS; ++i) {
      const auto r = static_cast<unsigned>(rank[i]);
      flags[static_cast<std::size_t>(i)] = ((bits[r / 64] >> (r % 64)) & 1u) != 0;
    }
  }

  void openStretch(BootPool& pool, long long first, long long) override {
    pool_ = &pool;
    first_ = static_cast<std::size_t>(first);
    pool.open(c_.plan, c_.poly, c_.rs.NBOOT, std::span<const int>(c_.sizes).subspan(first_),
              BankLayout{kDrawAhead, 0, 0, 0});
  }

  // The whole step at once, its flags as drawn.
  void drawStep(int s, StepDraw& d) override {
    d = StepDraw{};
    pool_->startStep(s);
    const std::size_t size = first_ + static_cast<std::size_t>(s);
    const auto bytes = static_cast<std::size_t>(d_.words) * sizeof(std::uint64_t);
    for (int j = 0; j < d_.nboot; ++j) std::memcpy(pool_->bits(s, j), d_.sample(size, j), bytes);
    d.drawn = d_.nboot;
    pool_->publishRange(s, 0, d.drawn, c_.sizes[size]);
  }

  // Only a subsample without a polygon, which none drawn ahead is, or a stop, goes back.
  bool restoreAfter(int, int) override { return false; }

  void handOn() override {
    c_.rs.SEED1 = d_.SEED1;
    c_.rs.SEED2 = d_.SEED2;
  }

 private:
  std::size_t sizeIndex(int SAMSIZ) const {
    const auto it = std::lower_bound(d_.sizes.begin(), d_.sizes.end(), SAMSIZ);
    return static_cast<std::size_t>(it - d_.sizes.begin());
  }
  [[noreturn]] static void wrong(RecordSink& con) {
    ABTERM(con, freeFormat({"PROGRAMMING ERROR DETECTED: A SAMPLE DRAWN AHEAD HAD NO POLYGON"}));
  }

  const DrawContext& c_;
  const DrawnSet& d_;
  BootPool* pool_ = nullptr;
  std::size_t first_ = 0;
  std::size_t lastSize_ = static_cast<std::size_t>(-1);
  int lastSample_ = 0;
};

}  // namespace

std::unique_ptr<SampleDraws> drawnDraws(const DrawContext& c, const DrawnSet& drawn) {
  return std::make_unique<DrawnDraws>(c, drawn);
}

}  // namespace rb
