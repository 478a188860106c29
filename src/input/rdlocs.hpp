// The location reader: delivers the input one location set at a time, holding one record
// read ahead.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "run/types.hpp"

namespace rb {

class RecordSink;
class LineFile;

// Reads the next set into `set` (its ID, NPTS, XY, IDATES, PERTXT and reader state), or
// ends the run abnormally with the reader's console message.
// A location that repeats one before it in the set is moved as `move` says.
void RDLOCS(RecordSink& con, LineFile& LUIN, const std::string& FMTTXT, int maxpts,
            const std::array<int, 12>& PERIOD, bool BYDATE, LOCSET& set,
            RepeatMove move = RepeatMove::Smallest);

bool SAMSET(int ID, int NEXTID, const int* firstDate, const std::array<int, 3>& IDT,
            const std::array<int, 12>& PERIOD, bool BYDATE);
// Moves the read-ahead location east (by 0.01, or to the next double where that changes
// nothing; by the next double alone with RepeatMove::Smallest) until it differs from every
// location of the set.
void NUDGE(int maxpts, int NPTS, const double* XY, std::array<double, 2>& XYIN,
           RepeatMove move = RepeatMove::Hundredth);

// The locations of a set as it is formed, so that NUDGE's test takes constant time: a set
// of 100 000 fixes scanned once for each new one would take 5E9 comparisons. The place
// where the last copy of a repeated position stopped is kept, so that the next copy
// starts there: the k-th copy of a den takes one step, not k.
class SetPlaces {
 public:
  // NUDGE of XYIN against the locations added so far: the same steps, the same result.
  void nudge(std::array<double, 2>& XYIN, RepeatMove move);
  void add(const std::array<double, 2>& XY);
  // Locations 0..n-1 of XY (north, east each) in turn: each nudged against those before it
  // and added, as nudge() and add() one after another would. The table is looked into a
  // few locations ahead, so that its lines are fetched while the ones before are placed.
  void settle(double* XY, int n, RepeatMove move);

 private:
  struct Key {
    std::uint64_t north, east;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  // A key per pair of values that compare equal (+0 and -0 one key); none for a NaN,
  // which equals nothing.
  static bool keyOf(const std::array<double, 2>& XY, Key& k);
  // The keys seen, in open addressing: a table of a power of two slots, at most half of
  // them used, a key at the first free slot from its hash on. A free slot holds a NaN's
  // bits, which no key has.
  static constexpr Key kFree{0x7FF8000000000001u, 0};
  bool contains(const Key& k) const;
  void insert(const Key& k);
  // Room for `more` keys beyond those held without growing.
  void reserve(std::size_t more);
  std::size_t home(const Key& k) const { return KeyHash{}(k) & (slots_.size() - 1); }
  std::vector<Key> slots_;
  std::size_t used_ = 0;
  // Per position moved: the east where its last copy stopped, and whether the search still
  // went east there.
  struct Stop {
    double east;
    bool up;
  };
  std::unordered_map<Key, Stop, KeyHash> lastStop_;
};
// " 3/ 5/89 -  4/12/89" from the first and last date (month, day, year each).
std::string PERTXT(const int* first, const int* last);

}  // namespace rb
