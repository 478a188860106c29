\name{hr_bootstrap_sets}
\alias{hr_bootstrap_sets}
\title{Home range areas of many animals, set by set as the program reads them}
\description{
  Forms location sets as the \command{rangeboot} program forms them from its input file
  and bootstraps each in turn with one random sequence: the results are the program's own
  for the same data, settings and seeds.
}
\usage{
hr_bootstrap_sets(data, id, x, y, date = NULL, periods = NULL, minpts = 10,
                  sizes = NULL, group = c("consecutive", "id"), ...)
}
\arguments{
  \item{data}{a data frame of locations in file order.}
  \item{id, x, y, date}{the columns of \code{data} (each named by a string, or given as a
    vector of one value per row) holding the animal's identifier, the east and the north
    coordinate, and the date of the location (\code{Date} or date-time). \code{date} is
    optional unless \code{periods} is given.}
  \item{periods}{\code{NULL}, or 12 whole numbers from 1 to 12: the period of each month
    from January, to estimate by date.}
  \item{minpts}{the fewest locations a set needs to be estimated, 3 to 100000; smaller sets
    are skipped with a message.}
  \item{sizes}{the sample sizes drawn in every set, as in \code{\link{hr_bootstrap}}:
    \code{NULL} for every \code{incr}-th size from \code{initsz}, \code{"log:M"} for
    \eqn{M} sizes spaced on a log scale from \code{initsz} to each set's locations less
    one, or a vector of sample sizes (each set draws those below its number of locations;
    a warning names the first set that leaves some out).}
  \item{group}{\code{"consecutive"} (the default, the program's reading: an animal whose
    rows come back after another animal's starts a further set, and a warning names it and
    its row) or \code{"id"} (all rows of an animal together, in their order, whatever rows
    lie between them, as in data ordered by time across animals; the animals in order of
    first appearance).}
  \item{\dots}{the settings of \code{\link{hr_bootstrap}}: \code{nboot}, \code{initsz},
    \code{incr}, \code{crit}, \code{maxit}, \code{start}, \code{seeds}, \code{threads},
    \code{unit}.}
}
\details{
  A set is a run of consecutive rows of one \code{id} and, with \code{periods}, of one
  period (the period of a location is that of its month). An animal that comes back later
  in the data starts a new set, with a warning, unless \code{group = "id"}. A set holds at most 100000 locations.

  Identifiers that are whole numbers are the sets' \code{id}, as the program's location
  files number their animals; other identifiers are numbered in order of appearance for
  \code{id} and kept as the sets' \code{name} (as \command{rangeprep}'s names map keeps
  them). Locations that repeat
  one before them in the set exactly are moved as \code{repeat_move} says until they
  differ (see \code{\link{hr_bootstrap}}).
}
\value{
  An object of class \code{rangeboot}, a list with
  \item{steps}{the rows of \code{\link{hr_bootstrap}}'s \code{steps} of every estimated
    set, after the columns of the set: \code{set} (its number in data order), \code{id},
    \code{name}, with \code{date} also \code{period}, then \code{first_date} and
    \code{last_date} (\code{NA} without \code{date}), and \code{fixes}, its number of
    locations. The names are those of the command line's tables.}
  \item{fits}{a row per estimated set: the same columns of the set, then those of
    \code{hr_bootstrap}'s \code{fit}.}
  \item{skipped}{the sets below \code{minpts}.}
  \item{sets}{every set in data order.}
  \item{seeds, seeds_start, seed_source, settings}{as for \code{hr_bootstrap}.}
}
\seealso{\code{\link{hr_bootstrap}}, \code{\link{locations}}.}
\examples{
r <- hr_bootstrap_sets(locations, "id", "east", "north", date = "date",
                       nboot = 200, seeds = c(1234, 5678), threads = 1)
summary(r)
head(r$steps)
# By date, two months to a period; sets under 20 locations are skipped.
p <- hr_bootstrap_sets(locations, "id", "east", "north", date = "date",
                       periods = rep(1:6, each = 2), minpts = 20, nboot = 100,
                       seeds = c(1234, 5678), threads = 1)
p$fits[c("id", "period", "fixes", "index", "n95", "n95_above_fixes")]
# Ten sample sizes per set, spaced on a log scale from 3 to the set's locations less one.
g <- hr_bootstrap_sets(locations, "id", "east", "north", nboot = 100, sizes = "log:10",
                       seeds = c(1234, 5678), threads = 1)
table(g$steps$id)
}
\keyword{spatial}
