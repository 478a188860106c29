# hr_prepare against the built rangeprep: the same export gives the same animals, dates and
# coordinates, to the bit, and what was left out is said.

rangeprep <- function() {
  exe <- file.path(dirname(program()), "rangeprep")
  if (file.access(exe, 1L) != 0L) skip(paste("rangeprep is not built beside rangeboot:", exe))
  if (!rangeboot:::have_proj()) skip("the package was built without PROJ")
  exe
}

# Two animals in longitude and latitude, interleaved and out of order, with a repeat and a
# (0, 0) null fix.
export <- data.frame(
  animal = c("Ann", "Bo", "Ann", "Ann", "Bo", "Ann", "Bo", "Ann", "Bo", "Ann"),
  timestamp = c("2026-03-02T06:00:00", "2026-03-01T06:00:00", "2026-03-01T06:00:00",
                "2026-03-03T06:00:00+01:00", "2026-03-02T06:00:00", "2026-03-03T05:00:00Z",
                "2026-03-03T06:00:00", "2026-03-04T06:00:00", "2026-03-04T06:00:00",
                "2026-03-05T06:00:00"),
  lon = c(10.01234, 10.2, 10.00011, 10.02001, 10.21, 10.02001, 0, 10.03, 10.2301, 10.00999),
  lat = c(50.00012, 50.1, 50.01001, 50.02, 50.11, 50.02, 0, 49.99, 50.1201, 50.0003),
  stringsAsFactors = FALSE)

for (case in list(list(extra = character(0), args = list()),
                  list(extra = "--equal-area", args = list(equal_area = TRUE)),
                  list(extra = c("--every", "1d"), args = list(every = "1d")))) {
  test_that(paste("hr_prepare gives rangeprep's coordinates", paste(case$extra, collapse = " ")), {
    exe <- rangeprep()
    dir <- tempfile("prep")
    dir.create(dir)
    on.exit(unlink(dir, recursive = TRUE), add = TRUE)
    csv <- file.path(dir, "fixes.csv")
    write.csv(export, csv, row.names = FALSE)
    status <- system2(exe, c("--id", "animal", "--time", "timestamp", "--lon", "lon", "--lat",
                             "lat", case$extra, shQuote(csv), shQuote(file.path(dir, "l.dat")),
                             shQuote(file.path(dir, "l.def"))), stdout = FALSE, stderr = FALSE)
    expect_equal(status, 0L)
    l <- readLines(file.path(dir, "l.dat"))
    said <- NULL
    d <- withCallingHandlers(
      do.call(hr_prepare, c(list(export, "animal", "timestamp", "lon", "lat", lonlat = TRUE),
                            case$args)),
      warning = function(w) {
        said <<- c(said, conditionMessage(w))
        invokeRestart("muffleWarning")
      })
    expect_identical(d$id, as.integer(substr(l, 1, 4)))
    expect_identical(format(d$date), sprintf("%s-%s-%s", substr(l, 12, 15),
                                             gsub(" ", "0", substr(l, 6, 7)),
                                             gsub(" ", "0", substr(l, 9, 10))))
    # The centimetres of the 11-column fields, as metres: the same doubles.
    expect_identical(d$north, as.numeric(substr(l, 17, 27)) / 100)
    expect_identical(d$east, as.numeric(substr(l, 29, 39)) / 100)
    expect_identical(tail(readLines(file.path(dir, "l.def")), 1), paste("UNIT", attr(d, "unit")))
    expect_true(any(grepl("exactly 0, 0", said)))
  })
}

test_that("hr_prepare refuses what rangeprep refuses", {
  # (East and north here, so that a build without PROJ says the same.)
  expect_error(hr_prepare(export, "animal", "timestamp", "lon", "lat", every = "1 day"),
               "--every")
  expect_error(hr_prepare(transform(export, timestamp = "never"), "animal", "timestamp", "lon",
                          "lat"), "no usable fix")
})
