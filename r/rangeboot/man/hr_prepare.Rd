\name{hr_prepare}
\alias{hr_prepare}
\title{GPS fixes prepared as rangeprep prepares them}
\description{
  Per animal: the fixes sorted by time (a stable sort), one fix per moment, fixes at
  exactly (0, 0) and, for UTM, beyond 84 N or 80 S left out, thinned, and projected; the
  coordinates rounded to the centimetre. The conversion is \command{rangeprep}'s own code,
  so the same export gives the same coordinates.
}
\usage{
hr_prepare(data, id, time, x, y, lonlat = FALSE, utm_zone = NULL, equal_area = FALSE,
           every = NULL, thin = NULL, unit = NULL)
}
\arguments{
  \item{data}{a data frame, one row per fix.}
  \item{id, time, x, y}{columns of \code{data} (names) or vectors of one value per row: the
    animal, the time (ISO 8601 texts, \code{Date} or date-times), and east and north in
    metres, or longitude and latitude with \code{lonlat = TRUE}.}
  \item{lonlat}{\code{TRUE} when \code{x} and \code{y} are longitude and latitude: they are
    projected into the UTM zone of each animal's median position.}
  \item{utm_zone}{\code{NULL}, or one zone for every animal (\code{"32"}, \code{"32N"}).}
  \item{equal_area}{\code{TRUE} for a Lambert azimuthal equal-area projection centred on
    each animal's median position instead of UTM.}
  \item{every}{\code{NULL}, or a duration (\code{"1d"}, \code{"12h"}, \code{"1h30min"}): a
    fix is kept only when at least that long has passed since the animal's last fix kept.}
  \item{thin}{\code{NULL}, or N to keep every Nth fix of each animal.}
  \item{unit}{\code{NULL} to choose the unit of the areas from them as \command{rangeprep}
    does (\code{"m2"} below 1 ha, \code{"ha"} below 10 000 ha, else \code{"km2"}), or one
    of these.}
}
\value{
  A data frame with \code{id} (the animals numbered 1, 2, \ldots in order of first
  appearance), \code{name}, \code{date}, \code{east} and \code{north} in metres to the
  centimetre, animal after animal in time order, ready for \code{\link{hr_bootstrap_sets}}
  with \code{unit = attr(d, "unit")}. Its attributes \code{unit}, \code{projection} (per
  animal) and \code{summary} (\command{rangeprep}'s account of what was left out, moved
  and thinned). Rows left out and \command{rangeprep}'s warnings are said in a warning.
}
\examples{
fixes <- data.frame(animal = "Ann",
                    time = sprintf("2026-03-\%02dT06:00:00Z", 1:12),
                    lon = 10 + 0.01 * cos(1:12), lat = 50 + 0.01 * sin(1:12))
if (rangeboot:::have_proj()) {
  d <- hr_prepare(fixes, "animal", "time", "lon", "lat", lonlat = TRUE)
  attr(d, "unit")
  r <- hr_bootstrap_sets(d, "id", "east", "north", date = "date", nboot = 100,
                         seeds = c(1, 2), unit = attr(d, "unit"))
}
}
