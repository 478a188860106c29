# The random sequence and the threads: results depend on the data and the seeds alone.

test_that("one thread and four give the same results, bit for bit", {
  one <- hr_bootstrap_sets(locations, "id", "east", "north", nboot = 200,
                           seeds = c(1234, 5678), threads = 1)
  four <- hr_bootstrap_sets(locations, "id", "east", "north", nboot = 200,
                            seeds = c(1234, 5678), threads = 4)
  expect_identical(one$steps, four$steps)
  expect_identical(one$fits, four$fits)
  expect_identical(one$seeds, four$seeds)
})

test_that("the seeds returned continue the sequence: two calls are one call on both sets", {
  a <- locations[locations$id == 1, ]
  b <- locations[locations$id == 2, ]
  both <- hr_bootstrap_sets(rbind(a, b), "id", "east", "north", nboot = 100,
                            seeds = c(77, 9001))
  first <- hr_bootstrap(a$east, a$north, nboot = 100, seeds = c(77, 9001))
  second <- hr_bootstrap(b$east, b$north, nboot = 100, seeds = first$seeds)
  cols <- names(first$steps)
  expect_identical(both$steps[both$steps$id == 1, cols], first$steps, ignore_attr = TRUE)
  expect_identical(both$steps[both$steps$id == 2, cols], second$steps, ignore_attr = TRUE)
  expect_identical(both$fits[2, names(second$fit)], second$fit, ignore_attr = TRUE)
  expect_identical(both$seeds, second$seeds)
  expect_false(identical(first$seeds, first$seeds_start))
})

test_that("without seeds they are drawn afresh, and the object says so", {
  r <- hr_bootstrap(locations$east[1:20], locations$north[1:20], nboot = 20)
  expect_equal(r$seed_source, "drawn")
  expect_true(all(r$seeds_start >= 1 & r$seeds_start <= 32767))
  again <- hr_bootstrap(locations$east[1:20], locations$north[1:20], nboot = 20,
                        seeds = r$seeds_start)
  expect_identical(again$steps, r$steps)
  expect_identical(again$seeds, r$seeds)
})

test_that("sets are consecutive rows of one id, and of one period by date", {
  # The same animal twice, apart, is two sets, as in the program's reading.
  d <- locations[c(which(locations$id == 1)[1:15], which(locations$id == 2)[1:12],
                   which(locations$id == 1)[16:30]), ]
  expect_warning(r <- hr_bootstrap_sets(d, "id", "east", "north", nboot = 50, seeds = c(5, 6)),
                 "id 1 comes back at row 28, after id 2", fixed = TRUE)
  expect_equal(r$sets$id, c(1L, 2L, 1L))
  expect_equal(r$sets$fixes, c(15L, 12L, 15L))
  # Months 1-6 in one period and 7-12 in another: animal 3 (May to August) splits, and
  # its sets under 30 locations are skipped.
  p <- suppressMessages(hr_bootstrap_sets(locations, "id", "east", "north", date = "date",
                                          periods = rep(1:2, each = 6), minpts = 30,
                                          nboot = 50, seeds = c(5, 6)))
  expect_equal(p$sets$id, c(1L, 2L, 3L, 3L))
  expect_equal(p$sets$period, c(1L, 1L, 1L, 2L))
  expect_equal(p$sets$fixes, c(72L, 48L, 18L, 18L))
  expect_equal(p$skipped$set, 3:4)
  expect_equal(unique(p$fits$set), 1:2)
  last <- cumsum(p$sets$fixes)
  expect_equal(p$sets$first_date, locations$date[last - p$sets$fixes + 1L])
  expect_equal(p$sets$last_date, locations$date[last])
  expect_message(hr_bootstrap_sets(locations, "id", "east", "north", minpts = 40, nboot = 20,
                                   seeds = c(5, 6)), "skipped.*id 3")
})

test_that("duplicate locations are moved east as the program moves them", {
  one <- locations[locations$id == 2, ]
  dup <- one
  dup$east[5:7] <- dup$east[4]
  dup$north[5:7] <- dup$north[4]
  r <- hr_bootstrap(dup$east, dup$north, nboot = 50, seeds = c(3, 4), repeat_move = "0.01")
  # Moved by 0.01 each, as the reader moves a repeated location.
  moved <- dup
  moved$east[5:7] <- dup$east[4] + c(0.01, 0.02, 0.03)
  m <- hr_bootstrap(moved$east, moved$north, nboot = 50, seeds = c(3, 4))
  expect_equal(r$steps$estimate, m$steps$estimate, tolerance = 1e-4)
  expect_true(all(r$steps$estimate > 0))
})
