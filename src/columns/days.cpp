/*
 * Walks the input set by set and appends each set's consecutive-days answer to parallel columns.
 * The row that formLocationSet returns starts the next pass, so sets are taken in row order
 * without overlap. Each set adds one entry to the set columns, and its curve adds one entry per
 * window length to the row columns, linked by the set number.
 */
#include "columns/days.hpp"

#include <memory>

#include "days/verdict.hpp"

namespace rb::columns {

DaysColumns runDays(const ColumnInput& in, const RUNSET& rs) {
  DaysColumns c;
  // The vectors must exist before the loop, which appends to them by index.
  c.sets.models.assign(MODEL_COLUMNS.size(), {});
  auto set = std::make_unique<LOCSET>();
  const std::size_t n = in.north.size();
  int k = 0;
  for (std::size_t i = 0; i < n;) {
    const std::size_t begin = i;
    // Sets of 3 and 2 rows take i from 0 to 3 to 5, giving first_row 1 and 4.
    i = formLocationSet(in, i, rs, *set);
    ++k;
    const DaysAnswer a = answerDays(*set);
    const DaysCurve& d = a.curve;
    DaySets& s = c.sets;
    s.set.push_back(k);
    s.first_row.push_back(static_cast<int>(begin + 1));
    s.fixes.push_back(set->NPTS);
    s.days_with_fixes.push_back(d.dated ? d.daysWithFixes : NO_INT);
    s.span_days.push_back(d.dated ? d.span : NO_INT);
    s.first_month.push_back(d.dated ? d.first[0] : NO_INT);
    s.first_day.push_back(d.dated ? d.first[1] : NO_INT);
    s.first_year.push_back(d.dated ? d.first[2] : NO_INT);
    s.last_month.push_back(d.dated ? d.last[0] : NO_INT);
    s.last_day.push_back(d.dated ? d.last[1] : NO_INT);
    s.last_year.push_back(d.dated ? d.last[2] : NO_INT);
    const auto numbers = modelNumbers(a.models.best ? &a.models : nullptr);
    for (std::size_t m = 0; m < numbers.size(); ++m) s.models[m].push_back(numbers[m]);
    s.best.push_back(a.models.best ? std::string(modelName(*a.models.best)) : std::string());
    s.time_verdict.push_back(verdictText(a));
    std::string notes;
    for (const std::string& r : timeNotes(a, nullptr)) {
      if (!notes.empty()) notes += '\n';
      // Drops the leading carriage-control character.
      notes += r.substr(1);
    }
    s.notes.push_back(notes);
    for (const DaysRow& r : d.rows) {
      c.rows.set.push_back(k);
      c.rows.w.push_back(r.w);
      c.rows.windows.push_back(r.windows);
      c.rows.mean.push_back(r.mean);
      c.rows.sd.push_back(r.sd);
      c.rows.min.push_back(r.min);
      c.rows.max.push_back(r.max);
    }
  }
  return c;
}

}  // namespace rb::columns
