\name{hr_bootstrap}
\alias{hr_bootstrap}
\title{Home range area of one set of locations by bootstrapped convex polygons}
\description{
  Draws \code{nboot} subsamples of the locations at each sample size from \code{initsz}
  upward in steps of \code{incr} (or at the sizes \code{sizes} gives), takes the area of
  the convex polygon of each, and gives their mean with a normal and a percentile
  interval; then the area of all locations, and the curve \eqn{A (1 - e^{-B n})} fitted
  to the mean areas. Its asymptote \eqn{A} is the home range size index. The computation
  is the one of the \command{rangeboot} program: the same locations, settings and seeds
  give the same numbers.
}
\usage{
hr_bootstrap(x, y, nboot = 1000, initsz = 3, incr = 1, crit = 2, maxit = 100,
             start = NULL, seeds = NULL, threads = 0, unit = NULL, sizes = NULL,
             draw = "urand", repeat_move = c("smallest", "0.01"))
}
\arguments{
  \item{x, y}{numeric vectors of the east (easting) and north (northing) coordinates of
    the locations, in a projected system: metres when \code{unit} is given, and otherwise
    in any unit, the areas then in its square. They are held in double precision, as the
    program reads them. From 3 to 100000 locations.}
  \item{nboot}{bootstrap samples per sample size, 1 to 2000.}
  \item{initsz}{the first sample size, 3 to 999.}
  \item{incr}{the step between sample sizes, 1 to 999.}
  \item{crit}{the multiple of the standard error that gives the normal interval, above 0
    and below 9999.95.}
  \item{maxit}{the most iterations of the nonlinear regression, 2 to 99999.}
  \item{start}{\code{NULL} to start the regression from values taken from the mean areas,
    or the start values of \eqn{A} and \eqn{B}.}
  \item{seeds}{two whole numbers from 1 to 32767 that start the random sequence, or
    \code{NULL} to draw them afresh for the call from R's random number generator (so
    that calls in a loop are independent repetitions, and \code{set.seed()} before them
    makes a script repeatable); the seeds used are returned.}
  \item{threads}{threads that take the polygons of a sample size: 0 for every core, 1 for
    the calling thread alone. The results are the same for every number.}
  \item{unit}{\code{NULL}: the coordinates are taken as given and the areas are in the
    square of their unit, which is not known (as in versions before 0.3.0). Or
    \code{"m2"}, \code{"ha"} or \code{"km2"}: \code{x} and \code{y} are metres, each divided
    by 1, 100 or 1000 as the program divides the digits of a file of whole metres read with
    0, 2 or 3 implied decimals, so that the areas come out in that unit and, for whole
    metres, equal the program's bit for bit. Coordinates that look like longitude and
    latitude (every \code{x} within \eqn{\pm}180, every \code{y} within \eqn{\pm}90, each
    spread over less than 5) are then refused, and warned about without a unit. The unit
    is carried in the results' \code{unit} column and put on the plot's axis.}
  \item{repeat_move}{how a location that repeats one before it in the set is moved until
    it differs from every location of the set: \code{"smallest"}, to the next double east,
    so that the polygon of all locations and of every sample is that of the positions to
    within rounding; or \code{"0.01"}, east by 0.01 coordinate units (1 m in hectometres),
    as earlier versions of the package and the program did, for reproducing results
    stored from them.}
  \item{sizes}{the sample sizes drawn, as the command line's \option{--sizes} gives them:
    \code{NULL} for every \code{incr}-th size from \code{initsz} up to the number of
    locations less one; \code{"log:M"} for \eqn{M} sizes (2 to 100000) spaced evenly on a log
    scale from \code{initsz} to the number of locations less one, rounded and made
    distinct (every size from \code{initsz} where there is no room for so many); or a
    vector of sample sizes from 3 to 100000, in any order, of which those from 3 to the
    number of locations less one are drawn (a warning says how many were left out).
    \code{incr} is not used with \code{sizes}, nor \code{initsz} with a vector. Sets of
    thousands of locations are best drawn at fewer sizes: at every size the work grows
    with the square of the number of locations. The fit takes the sizes drawn.}
  \item{draw}{how a set of up to 500 locations is drawn: \code{"urand"} by the program's own
    generator, as the program always has; \code{"streams"} as larger sets are always drawn,
    each sample from a generator of its own keyed by the seeds, the sample size and the
    sample's number, which gives every location the same chance.}
}
\details{
  Locations that repeat one before them exactly are moved as \code{repeat_move} says, as
  the program moves them. A run can be interrupted between sample sizes.
}
\value{
  An object of class \code{rangeboot}, a list with
  \item{steps}{a data frame with a row per sample size: \code{sample_size},
    \code{estimate} (mean area), \code{std_err}, \code{x_low}, \code{x_high} (the normal
    interval, estimate \eqn{\pm} \code{crit} standard errors), \code{y_low}, \code{y_high}
    (the percentile interval, without the lowest and highest 2.5\% of the areas) and
    \code{unit}. The last row is the polygon of all locations. The names are those of the
    command line's tables (\option{--csv}, \option{--fits}).}
  \item{fit}{a one-row data frame: \code{fixes}, the number of locations;
    \code{area_all}, the area of the polygon of all of them; \code{index} (\eqn{A}) with
    its 95\% interval
    \code{index_low}, \code{index_high}; \code{b} (\eqn{B}) with \code{b_low},
    \code{b_high}; \code{n95}, the sample size at which the curve reaches 95\% of the
    index, and \code{area_at_n95}; \code{iterations}; \code{status} as the tables give
    it: \code{"converged"}, \code{"limit"} (the iteration limit was reached: the results
    are suspect) or \code{"skipped: "} with the report's reason the curve was not fitted
    (or the polygons of the set kept failing); the two verdicts on tracking time,
    \code{n95_above_fixes} (the 95\% sample size is above the number of locations: the
    curve needs more fixes than were taken) and \code{area_all_above_index} (the area of
    all locations is above the index's interval: the fitted curve understates what was
    seen), \code{NA} where there is no 95\% sample size; \code{unit}; and \code{note},
    the report's note on the fit, or \code{NA}.}
  \item{fixes}{the number of locations.}
  \item{seeds}{the seeds after the run: passed to the next call, they continue the random
    sequence as the program continues it from set to set.}
  \item{seeds_start, seed_source}{the seeds the run started from, and \code{"given"} or
    \code{"drawn"}. Pass \code{seeds = previous$seeds} to chain calls as the program chains
    its sets, or \code{seeds = previous$seeds_start} to repeat a call exactly.}
  \item{settings}{the settings used.}
}
\seealso{\code{\link{hr_bootstrap_sets}} for many animals at once,
  \code{\link{plot.rangeboot}}.}
\examples{
one <- locations[locations$id == 2, ]
r <- hr_bootstrap(one$east, one$north, nboot = 200, seeds = c(1234, 5678), threads = 1)
r
r$fit
# The next call continues the random sequence.
r2 <- hr_bootstrap(one$east, one$north, nboot = 200, seeds = r$seeds, threads = 1)
plot(r)
# Twelve sizes spaced on a log scale, or sizes of one's own choosing.
r3 <- hr_bootstrap(one$east, one$north, nboot = 200, seeds = c(1234, 5678), threads = 1,
                   sizes = "log:12")
r3$steps$sample_size
r4 <- hr_bootstrap(one$east, one$north, nboot = 200, seeds = c(1234, 5678), threads = 1,
                   sizes = c(5, 10, 20, 40))
}
\keyword{spatial}
