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

namespace {

// splitSample for a set of up to 64 locations, the same picks from the same candidates, for
// the thread that draws ahead for every lane: a draw that may have run away is only told,
// not placed (more than n^2 rejections in all, where splitSample stops at n^2 in a row),
// since the set is then left to its own bootstrap.
bool splitWord(ChainCursor& c, int n, int picks, bool include, std::uint64_t* bits) {
  const long long limit = static_cast<long long>(n) * n;
  const long long start = c.pos;
  std::uint64_t w = 0;
  int k = 0;
  while (k < picks) {
    if (c.at == c.end) c.refill();
    const std::uint16_t* p = c.at;
    const std::uint16_t* const stop = c.end;
    for (; p != stop && k < picks; ++p) {
      const std::uint64_t bit = std::uint64_t{1} << *p;
      k += (w & bit) == 0 ? 1 : 0;
      w |= bit;
    }
    c.pos += p - c.at;
    c.at = p;
    if (c.pos - start - k > limit) return false;
  }
  const std::uint64_t valid = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  bits[0] = include ? w : ~w & valid;
  return true;
}

}  // namespace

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
      if (fed && j % 16 == 0) pool.keepRingFed();
      auto* bits = const_cast<std::uint64_t*>(d.sample(s, j));
      const bool drawn = NPTS <= 64 ? splitWord(cursor, NPTS, picks, include, bits)
                                    : splitSample(cursor, NPTS, picks, include, bits);
      if (!drawn) return std::nullopt;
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
