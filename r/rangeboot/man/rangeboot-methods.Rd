\name{rangeboot-methods}
\alias{print.rangeboot}
\alias{summary.rangeboot}
\alias{print.summary.rangeboot}
\alias{plot.rangeboot}
\alias{as.data.frame.rangeboot}
\title{Showing, summarising, plotting and tabulating bootstrap results}
\description{
  Methods for the results of \code{\link{hr_bootstrap}} and
  \code{\link{hr_bootstrap_sets}}.
}
\usage{
\method{print}{rangeboot}(x, digits = 2, ...)
\method{summary}{rangeboot}(object, ...)
\method{print}{summary.rangeboot}(x, ...)
\method{plot}{rangeboot}(x, which = NULL, ask = NULL, ...)
\method{as.data.frame}{rangeboot}(x, row.names = NULL, optional = FALSE,
              what = c("steps", "fits"), ...)
}
\arguments{
  \item{x, object}{a \code{rangeboot} result (or its summary).}
  \item{digits}{decimals of the areas shown (the 95\% sample size is shown with one).}
  \item{which}{for many sets, the rows of \code{fits} to plot (all by default).}
  \item{ask}{whether to ask before each new page; by default when plotting several sets
    on an interactive device.}
  \item{row.names, optional}{as for \code{\link{as.data.frame}}.}
  \item{what}{\code{"steps"}, a row per sample size, or \code{"fits"}, a row per set.}
  \item{\dots}{passed on to \code{\link{plot.default}} by \code{plot}; not used
    otherwise.}
}
\details{
  \code{plot} draws, per set, the mean area at each sample size with its normal interval
  (dashed) and percentile interval (shaded), the fitted curve, the index and its interval,
  and the sample size at 95\% of the index; the axis of the areas names their unit when
  the results carry one. Each panel is titled with the set's name (or id) and the dates of
  its first and last location; the legend stands above the plot, clear of the data, and the
  two verdicts on tracking time are said in words below it ("More fixes needed" or "Enough
  fixes"; "Not levelled off" or "Levelled off"). The fitted curve goes on, dashed, past the
  largest sample size, to the 95\% sample size or a tenth past the fixes, whichever is
  larger.

  \code{print} shows a row per estimated set (its key, fixes, area of all fixes, the index
  with its interval, the 95\% sample size, the status and the two verdicts on tracking
  time), and each note of the report with the set it concerns.

  \code{summary} gives the settings and the whole \code{fits} (or \code{fit}) table,
  with the sets skipped.
}
\value{
  \code{print} and \code{plot} return \code{x} invisibly; \code{summary} an object of class
  \code{summary.rangeboot}; \code{as.data.frame} the table asked for.
}
\examples{
r <- hr_bootstrap_sets(locations, "id", "east", "north", date = "date",
                       nboot = 100, seeds = c(1234, 5678), threads = 1)
print(r)
summary(r)
plot(r, which = 1)
as.data.frame(r, what = "fits")
}
