\name{rangeboot-package}
\alias{rangeboot-package}
\alias{rangeboot}
\docType{package}
\title{Home range areas by bootstrapped convex polygons}
\description{
  The \command{rangeboot} program's bootstrap of home range areas in R: data frames of
  projected locations in, data frames of mean areas, intervals and fitted curves out, with
  the program's own numbers. See \code{\link{hr_bootstrap}} for one set of locations and
  \code{\link{hr_bootstrap_sets}} for many animals.
}
\examples{
r <- hr_bootstrap_sets(locations, "id", "east", "north", nboot = 100,
                       seeds = c(1234, 5678), threads = 1)
r
}
\keyword{package}
