\name{locations}
\alias{locations}
\docType{data}
\title{Example locations of three animals}
\description{
  The example data of the \command{rangeboot} program: 156 projected fixes of three
  animals (72, 48 and 36), in file order.
}
\usage{locations}
\format{
  A data frame with columns
  \describe{
    \item{\code{id}}{the animal, 1 to 3.}
    \item{\code{date}}{the date of the fix (\code{Date}).}
    \item{\code{north}, \code{east}}{UTM north and east in hectometres (the metres of the
      example file read with two implied decimals, as its saved defaults read them), so that
      areas are in hectares.}
  }
}
\source{The program's example location file, made from a seeded simulation.}
\examples{
str(locations)
table(locations$id)
}
\keyword{datasets}
