# Seeds not given are drawn afresh for every call from R's generator: calls in a loop are
# independent repetitions, set.seed() repeats them, and the seeds reported repeat each one.

test_that("calls without seeds each draw their own, and set.seed repeats them", {
  a <- locations[locations$id == 2, ]
  runs <- lapply(1:5, function(k) hr_bootstrap(a$east, a$north, nboot = 20))
  starts <- vapply(runs, function(r) paste(r$seeds_start, collapse = " "), "")
  expect_equal(length(unique(starts)), 5L)
  expect_equal(length(unique(vapply(runs, function(r) r$fit$index, 0))), 5L)
  expect_true(all(vapply(runs, function(r) r$seed_source, "") == "drawn"))
  expect_true(any(grepl("(drawn afresh)", capture.output(print(runs[[1]])), fixed = TRUE)))
  again <- hr_bootstrap(a$east, a$north, nboot = 20, seeds = runs[[4]]$seeds_start)
  expect_identical(again$steps, runs[[4]]$steps)
  set.seed(42)
  one <- hr_bootstrap_sets(locations, "id", "east", "north", nboot = 20)
  set.seed(42)
  two <- hr_bootstrap_sets(locations, "id", "east", "north", nboot = 20)
  expect_identical(one$seeds_start, two$seeds_start)
  expect_identical(one$fits, two$fits)
})

test_that("threads beyond the cap are said and change nothing", {
  a <- locations[locations$id == 2, ]
  want <- hr_bootstrap(a$east, a$north, nboot = 20, seeds = c(1, 2), threads = 1)
  expect_warning(got <- hr_bootstrap(a$east, a$north, nboot = 20, seeds = c(1, 2),
                                     threads = 256),
                 "threads = 256: threads beyond the processors add no speed, only memory")
  expect_identical(got$steps, want$steps)
})
