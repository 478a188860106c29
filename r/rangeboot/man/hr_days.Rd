\name{hr_days}
\alias{hr_days}
\alias{print.rangeboot_days}
\alias{plot.rangeboot_days}
\title{The area of consecutive days, and how long tracking must last}
\description{
  For every set with dates, the convex-polygon area of every window of \eqn{w}
  consecutive calendar days, for \eqn{w} from 1 to the days tracked, reduced to its mean,
  standard deviation, least and greatest area; then three curve models fitted to the
  means and the verdict on tracking time. The numbers are those of the program's
  \option{--days} table and the \code{days_} columns of its fits table, bit for bit, for
  the same locations. There are no random numbers.
}
\usage{
hr_days(data, id, x, y, date, periods = NULL, unit = NULL)
\method{plot}{rangeboot_days}(x, which = NULL, ask = NULL, ...)
}
\arguments{
  \item{data}{a data frame of locations in file order.}
  \item{id, x, y, date}{the columns of \code{data}, as for
    \code{\link{hr_bootstrap_sets}}; \code{date} is required (\code{Date} or date-time:
    a date-time's day is its calendar day in its own time zone). For \code{plot},
    \code{x} is a result of \code{hr_days}.}
  \item{periods}{as for \code{\link{hr_bootstrap_sets}}: the sets are formed alike.}
  \item{unit}{as for \code{\link{hr_bootstrap_sets}}: \code{NULL} (\code{x} and
    \code{y} as given, the areas in the square of their unit), or \code{"ha"},
    \code{"km2"}, \code{"m2"} (\code{x} and \code{y} in metres, the areas in that unit).}
  \item{which}{the rows of \code{fits} to plot (all by default).}
  \item{ask}{whether to ask before each new page; by default when plotting several sets
    on an interactive device.}
  \item{\dots}{passed on to \code{\link{plot.default}}.}
}
\details{
  A window runs from one calendar day to the day \eqn{w - 1} after it, for every first day
  from the first date to the last date less \eqn{w - 1}; windows without a fix are left
  out, and a window of fewer than three distinct positions has area 0. The row
  \eqn{w = } \code{span_days} is the polygon of all fixes.

  The models are \eqn{A(1 - e^{-Bw})}, \eqn{Aw/(K + w)} and \eqn{cw^z}, each fitted by
  least squares to the means and compared by AICc; an asymptotic model must beat the power
  law by more than 2 to be preferred. The verdict is \code{"NOT SETTLED: AREA STILL
  GROWING WITH TIME"} when the power law is best with an exponent \eqn{z \ge 0.5} (slower
  growth takes the verdict of the better asymptotic model), else \code{"TRACKED LONG ENOUGH: 95\% OF
  THE AREA IN n DAYS OF S"} or \code{"TRACKED TOO SHORT: 95\% OF THE AREA NEEDS n DAYS,
  TRACKED S"}. Sets with fewer than 10 days with fixes get the curve but no models or
  verdict.

  \code{plot} draws, per set, the mean area of the windows against \eqn{w}, shaded from
  the smallest to the largest window, the three fitted models (the best by AICc solid and
  named in the legend, the others dashed), and the verdict in words below the plot:
  \dQuote{Tracked long enough: 95\% of the area in 136 of 179 days}, \dQuote{Tracked too
  short: ...} or \dQuote{Not settled: area still growing with time (exponent 1.02)}.
}
\value{
  An object of class \code{rangeboot_days}, a list with
  \item{days}{a row per set with dates and window length: \code{set}, \code{id},
    \code{name}, \code{first_date}, \code{last_date}, \code{days_with_fixes},
    \code{span_days}, \code{w}, \code{windows}, \code{mean}, \code{sd} (\code{NA} for a
    single window), \code{min}, \code{max}, \code{unit}: the columns of the program's
    \option{--days} table but its \code{file}.}
  \item{fits}{a row per set: its columns, \code{fixes}, then \code{days_exp_a} to
    \code{days_pow_aicc}, \code{days_best}, \code{time_verdict}, \code{unit} and
    \code{note}, the report's notes on the curve.}
  \code{plot} returns \code{x} invisibly.
}
\examples{
# locations holds hectometres: the areas are hectares without a unit
d <- hr_days(locations, "id", "east", "north", date = "date")
d
head(d$days)
d$fits[, c("id", "span_days", "days_best", "time_verdict")]
plot(d, which = 1)
}
