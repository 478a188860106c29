# How the sets of up to 500 locations are drawn: draw = "streams" gives exactly the
# program's tables under --draw streams, other numbers than the default, and the same on
# one thread and many, also for a study of many small sets, which then go side by side; a
# value other than "urand" or "streams" is refused naming 'draw'.

test_that("draw = \"streams\" gives the program's tables under --draw streams", {
  dir <- tempfile("draw")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  l <- readLines(file.path(examples_dir(), "defaults.def"))
  l[3] <- "   50"
  writeLines(l, file.path(dir, "cheap.def"))
  files <- run_program(file.path(dir, "cheap.def"), dir,
                       file.path(examples_dir(), "locations.dat"), c("--draw", "streams"))
  runs <- list()
  for (draw in c("urand", "streams")) {
    for (threads in c(1, 4)) {
      runs[[paste(draw, threads)]] <-
        hr_bootstrap_sets(locations, "id", "east", "north", date = "date", nboot = 50,
                          seeds = c(1234, 5678), threads = threads, draw = draw)
    }
  }
  expect_same_table(read_table(files$entries), runs[["streams 1"]]$steps, "entries")
  expect_same_table(read_table(files$fits), runs[["streams 1"]]$fits, "fits")
  expect_identical(runs[["streams 1"]]$settings$draw, "streams")
  for (draw in c("urand", "streams")) {
    expect_identical(runs[[paste(draw, 1)]]$steps, runs[[paste(draw, 4)]]$steps)
  }
  expect_false(identical(runs[["urand 1"]]$steps$estimate, runs[["streams 1"]]$steps$estimate))
})

test_that("many small sets side by side give the program's tables on every thread count", {
  dir <- tempfile("lanes")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  # Forty animals of 11 to 70 fixes over a 3 km by 2 km field, in whole centimetres.
  set.seed(3)
  n <- 11L + (0:39 * 17L) %% 60L
  k <- unlist(lapply(n, seq_len)) - 1L
  study <- data.frame(id = rep(1:40, n), date = as.Date("2026-01-01") + k %% 300L,
                      north = (4500000L + sample.int(300000L, sum(n), TRUE)) / 100,
                      east = (500000L + sample.int(200000L, sum(n), TRUE)) / 100)
  path <- write_locations(study, file.path(dir, "study.dat"))
  files <- run_program(cheap_settings(file.path(dir, "cheap.def")), dir, path,
                       c("--draw", "streams"))
  runs <- lapply(c(1, 8), function(threads) {
    hr_bootstrap_sets(study, "id", "east", "north", date = "date", nboot = 50,
                      seeds = c(1234, 5678), threads = threads, draw = "streams")
  })
  expect_same_table(read_table(files$entries), runs[[1]]$steps, "entries")
  expect_same_table(read_table(files$fits), runs[[1]]$fits, "fits")
  expect_identical(runs[[1]]$steps, runs[[2]]$steps)
  expect_identical(runs[[1]]$fits, runs[[2]]$fits)
})

test_that("a bad draw is refused", {
  for (bad in list("fair", "", NA_character_, 1, c("urand", "streams"))) {
    expect_error(hr_bootstrap(c(0, 1, 0, 1), c(0, 0, 1, 1), draw = bad),
                 "'draw' must be \"urand\" or \"streams\"", fixed = TRUE)
  }
})
