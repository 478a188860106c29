# The package at the boundaries a user reaches: a set of exactly 'minpts' locations is
# estimated; a set whose polygons keep failing leaves no rows in 'steps'; the notes and the
# verdicts of a curve that has not levelled off and of one without an asymptote (NA, not
# FALSE); 'periods' of 12 values or none, and each set's period that of its first month.

not_levelled <- paste0("THE AREA OF ALL LOCATIONS IS ABOVE THE INDEX'S INTERVAL: THE CURVE ",
                       "HAS NOT LEVELLED OFF AS FITTED")
no_asymptote <- paste0("B IS NOT POSITIVE: THE FITTED CURVE HAS NO ASYMPTOTE AND NO SAMPLE ",
                       "SIZE AT 95%")

# n locations spread evenly over a square of 20 by 20 (the rule the C++ and Python tests
# share): the k-th at (k a mod 2001, k b mod 2001) hundredths from a corner.
lattice <- function(animal, n, a, b) {
  k <- seq_len(n) - 1
  data.frame(id = animal, east = (499000 + (k * a) %% 2001) / 100,
             north = (4499000 + (k * b) %% 2001) / 100)
}

# Three far corners about a cluster of seven: mean areas that rise ever faster.
corners <- function(animal) {
  k <- 0:9
  e <- ifelse(k < 3, c(-3000, 3000, 0, rep(0, 7)), (k * 37) %% 21 - 10)
  n <- ifelse(k < 3, c(-3000, -3000, 3000, rep(0, 7)), (k * 53) %% 21 - 10)
  data.frame(id = animal, east = (500000 + e) / 100, north = (4500000 + n) / 100)
}

sets_of <- function(..., date = NULL, minpts = 10, nboot = 1000, periods = NULL) {
  d <- do.call(rbind, list(...))
  suppressWarnings(hr_bootstrap_sets(d, "id", "east", "north", date = date, minpts = minpts,
                                     nboot = nboot, periods = periods, seeds = c(1234, 5678)))
}

test_that("a set of exactly minpts locations is estimated", {
  r <- sets_of(lattice(9, 9, 101, 211), lattice(10, 10, 101, 211), lattice(11, 11, 101, 211),
               minpts = 10, nboot = 20)
  expect_equal(r$skipped$id, 9)
  expect_equal(r$fits$id, c(10, 11))
  expect_equal(r$steps$id, c(rep(10, 8), rep(11, 9)))
})

test_that("a set whose polygons keep failing leaves no step rows", {
  # Four fixes evenly spaced on a line: every subsample of three is degenerate, and with
  # 2000 samples the redraws run out.
  line <- data.frame(id = 2, east = 5000 + 0:3, north = 45000 + 0:3)
  r <- sets_of(lattice(1, 12, 101, 211), line, lattice(3, 12, 7919, 104729), minpts = 4,
               nboot = 2000)
  expect_equal(r$fits$id, c(1, 2, 3))
  expect_true(startsWith(r$fits$status[2], "skipped: POLY LOOPING ON ERROR 1"))
  expect_true(is.na(r$fits$area_all[2]) && is.na(r$fits$index[2]))
  expect_true(is.na(r$fits$n95_above_fixes[2]) && is.na(r$fits$area_all_above_index[2]))
  expect_equal(r$steps$id, c(rep(1, 10), rep(3, 10)))
  expect_equal(r$steps$sample_size, rep(c(3:11, 12), 2))
  # Each set's area of all locations is its own.
  expect_identical(r$fits$area_all[3], r$steps$estimate[20])
})

test_that("the notes and verdicts of every kind of curve", {
  # The first set's polygon of all fixes lies above its index, inside the interval: no
  # verdict (the interval's upper end is the bound); the second's above the interval; the
  # third would need thousands of fixes.
  r <- sets_of(lattice(1, 60, 101, 211), lattice(2, 100, 7919, 104729), corners(3))
  f <- r$fits
  expect_gt(f$area_all[1], f$index[1])
  expect_identical(f$area_all_above_index, c(FALSE, TRUE, FALSE))
  expect_identical(f$n95_above_fixes, c(FALSE, FALSE, TRUE))
  expect_identical(f$note, c(NA, not_levelled, NA))
  # Start values that lead the fit to a negative B: no asymptote, no verdicts.
  c3 <- corners(3)
  one <- suppressWarnings(hr_bootstrap(c3$east, c3$north, nboot = 200, seeds = c(1234, 5678),
                                       start = c(-10, -0.1)))$fit
  expect_lt(one$b, 0)
  expect_identical(one$status, "converged")
  expect_true(is.na(one$n95) && is.na(one$area_at_n95))
  expect_identical(one$n95_above_fixes, NA)
  expect_identical(one$area_all_above_index, NA)
  expect_identical(one$note, no_asymptote)
})

# Thirteen locations from January 20 to April 10: 4 in January, 3 in each month after.
dated <- function() {
  date <- as.Date(c("2026-01-20", "2026-01-23", "2026-01-26", "2026-01-29", "2026-02-01",
                    "2026-02-10", "2026-02-20", "2026-03-01", "2026-03-10", "2026-03-20",
                    "2026-04-01", "2026-04-05", "2026-04-10"))
  k <- seq_along(date) - 1
  data.frame(id = 1, date = date, east = (k * 101) %% 89, north = (k * 211) %% 97)
}

test_that("periods split where the month's period changes", {
  cases <- list(
    list(periods = 1:12, first = c(1, 5, 8, 11), period = 1:4),
    list(periods = rep(1:6, each = 2), first = c(1, 8), period = 1:2),
    list(periods = c(1, 2, 2, rep(1, 9)), first = c(1, 5, 11), period = c(1, 2, 1))
  )
  d <- dated()
  for (cs in cases) {
    r <- sets_of(d, date = "date", periods = cs$periods, minpts = 3, nboot = 5)
    expect_equal(r$sets$first_date, d$date[cs$first])
    expect_equal(r$sets$period, cs$period)
  }
})

test_that("periods other than twelve are refused", {
  for (p in list(1:13, 1:11, 1)) {
    expect_error(sets_of(dated(), date = "date", periods = p, minpts = 3, nboot = 5),
                 "'periods' must be NULL or 12 whole numbers", fixed = TRUE)
  }
})

test_that("listed sizes up to one below the locations are drawn", {
  d <- lattice(1, 20, 101, 211)
  r <- expect_silent(hr_bootstrap(d$east, d$north, nboot = 10, seeds = c(1, 2),
                                  sizes = c(18, 19)))
  expect_equal(r$steps$sample_size, c(18, 19, 20))
  expect_warning(r <- hr_bootstrap(d$east, d$north, nboot = 10, seeds = c(1, 2),
                                   sizes = c(19, 20)),
                 "1 of the sizes listed is not from 3 to 19 and left out", fixed = TRUE)
  expect_equal(r$steps$sample_size, c(19, 20))
})
