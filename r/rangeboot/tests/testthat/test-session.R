# The package against the program: the same locations, settings and seeds as a session of
# rangeboot give every row of its output file and every fit of its report, to the printed
# precision, and skip the same sets.

sessions <- list(
  # The example as scripted: its saved defaults (seeds 1234 5678), all sets estimated.
  example = list(periods = NULL, minpts = 10),
  # By date, two months to a period, and sets under 20 locations skipped.
  bydate = list(periods = rep(1:6, each = 2), minpts = 20)
)

for (name in names(sessions)) {
  test_that(paste("the", name, "session gives the program's rows, fits and skipped sets"), {
    dir <- test_path("sessions", name)
    out <- read_output(file.path(dir, "output.txt"))
    rep <- read_report(file.path(dir, "report.txt"))
    s <- sessions[[name]]
    said <- character(0)
    r <- withCallingHandlers(
      hr_bootstrap_sets(locations, "id", "east", "north", date = "date",
                        periods = s$periods, minpts = s$minpts, nboot = 1000, initsz = 3,
                        incr = 1, crit = 2, maxit = 100, seeds = c(1234, 5678)),
      message = function(m) {
        said <<- c(said, conditionMessage(m))
        invokeRestart("muffleMessage")
      })

    # Every row of the output file.
    st <- r$steps
    expect_equal(nrow(st), nrow(out))
    expect_equal(st$id, out$id)
    expect_equal(pertxt(st$first_date, st$last_date), out$pertxt)
    expect_equal(st$n, out$n)
    expect_equal(st$sample_size, out$sample_size)
    for (col in c("estimate", "std_err", "x_low", "x_high", "y_low", "y_high")) {
      expect_identical(printed(st[[col]], 2), out[[col]], label = col)
    }

    # The same sets, in the same order, and the same of them skipped.
    expect_equal(r$sets$id, vapply(rep, `[[`, 0L, "id"))
    estimated <- vapply(rep, `[[`, TRUE, "table")
    expect_equal(r$sets$set[estimated], r$fits$set)
    expect_equal(r$skipped$set, r$sets$set[!estimated])
    if (name == "bydate") expect_gt(nrow(r$skipped), 0)
    expect_length(said, as.integer(nrow(r$skipped) > 0))
    for (k in seq_len(nrow(r$skipped))) {
      expect_match(said, sprintf("id %s %s to %s with %d", r$skipped$id[k],
                                 r$skipped$first_date[k], r$skipped$last_date[k],
                                 r$skipped$n[k]), fixed = TRUE, all = FALSE)
    }

    # Every fit of the report.
    fr <- lapply(rep[estimated], `[[`, "fit")
    f <- r$fits
    got <- function(v) vapply(fr, function(x) x[[v]], 0)
    expect_identical(printed(f$index, 2), got("index"))
    expect_identical(printed((f$index_high - f$index) / 2, 2), got("index_se"))
    expect_identical(printed(f$index_low, 2), got("index_low"))
    expect_identical(printed(f$index_high, 2), got("index_high"))
    expect_identical(printed(f$index, 4), got("A"))
    expect_identical(printed(f$b, 4), got("B"))
    expect_identical(printed(f$n95, 1), got("n95"))
    expect_identical(printed(f$area_at_n95, 2), got("area95"))
    expect_equal(f$status, rep("converged", nrow(f)))
    notes <- vapply(rep[estimated], function(x) if (length(x$notes)) x$notes[1] else NA_character_,
                    "")
    expect_equal(f$note, notes)
  })
}

test_that("one set alone gives the first set of the example session", {
  out <- read_output(test_path("sessions", "example", "output.txt"))
  one <- locations[locations$id == 1, ]
  r <- hr_bootstrap(one$east, one$north, seeds = c(1234, 5678))
  rows <- out[out$id == 1, ]
  expect_equal(r$steps$sample_size, rows$sample_size)
  for (col in c("estimate", "std_err", "x_low", "x_high", "y_low", "y_high")) {
    expect_identical(printed(r$steps[[col]], 2), rows[[col]], label = col)
  }
  expect_equal(r$n, 72L)
  expect_equal(r$seeds_start, c(1234L, 5678L))
  expect_equal(r$seed_source, "given")
})
