# The package against the program: the same locations, settings and seeds as a run of
# rangeboot give every field of its tables exactly, every row of its output file and every
# fit of its report to the printed precision, and skip the same sets.

sessions <- list(
  # The example as its saved defaults give it (seeds 1234 5678), all sets estimated.
  example = list(settings = function(dir) file.path(examples_dir(), "defaults.def"),
                 args = list(minpts = 10, nboot = 1000, initsz = 3, incr = 1, crit = 2)),
  # Away from the defaults: by date, sizes 4, 6, ..., critical value 1.96, small sets skipped.
  bydate = list(settings = function(dir) bydate_settings(file.path(dir, "bydate.def")),
                args = list(periods = rep(1:6, each = 2), minpts = 20, nboot = 500,
                            initsz = 4, incr = 2, crit = 1.96))
)

for (name in names(sessions)) {
  test_that(paste("the", name, "session gives the program's tables, rows, fits and skipped sets"), {
    dir <- tempfile(name)
    dir.create(dir)
    on.exit(unlink(dir, recursive = TRUE), add = TRUE)
    s <- sessions[[name]]
    files <- run_program(s$settings(dir), dir)
    out <- read_output(files$output)
    rep <- read_report(files$report)
    said <- character(0)
    r <- withCallingHandlers(
      do.call(hr_bootstrap_sets, c(list(locations, "id", "east", "north", date = "date",
                                        maxit = 100, seeds = c(1234, 5678)), s$args)),
      message = function(m) {
        said <<- c(said, conditionMessage(m))
        invokeRestart("muffleMessage")
      })

    # The tables, field by field; the program's fits table also has the sets it skipped.
    entries <- read_table(files$entries)
    fits <- read_table(files$fits)
    expect_same_table(entries, r$steps, "entries")
    skipped <- startsWith(fits$status, "skipped: ONLY ")
    expect_same_table(fits[!skipped, ], r$fits, "fits")
    expect_equal(as.integer(fits$id[skipped]), r$skipped$id)
    expect_equal(as.integer(fits$fixes[skipped]), r$skipped$fixes)

    # Every row of the output file.
    st <- r$steps
    expect_equal(nrow(st), nrow(out))
    expect_equal(st$id, out$id)
    expect_equal(pertxt(st$first_date, st$last_date), out$pertxt)
    expect_equal(st$fixes, out$fixes)
    expect_equal(st$sample_size, out$sample_size)
    for (col in c("estimate", "std_err", "x_low", "x_high", "y_low", "y_high")) {
      expect_identical(printed(st[[col]], 2), out[[col]], label = col)
    }

    # The same sets, in the same order, and the same of them skipped.
    expect_equal(r$sets$id, vapply(rep, `[[`, 0L, "id"))
    estimated <- vapply(rep, `[[`, TRUE, "table")
    expect_equal(r$sets$set[estimated], r$fits$set)
    expect_equal(r$skipped$set, r$sets$set[!estimated])
    if (name == "bydate") expect_equal(nrow(r$skipped), 3L)
    expect_length(said, as.integer(nrow(r$skipped) > 0))
    for (k in seq_len(nrow(r$skipped))) {
      expect_match(said, sprintf("id %s %s to %s with %d", r$skipped$id[k],
                                 r$skipped$first_date[k], r$skipped$last_date[k],
                                 r$skipped$fixes[k]), fixed = TRUE, all = FALSE)
    }

    # Every fit of the report; its STD ERR column is the half-width over the critical value.
    fr <- lapply(rep[estimated], `[[`, "fit")
    f <- r$fits
    got <- function(v) vapply(fr, function(x) x[[v]], 0)
    expect_identical(printed(f$index, 2), got("index"))
    expect_identical(printed((f$index_high - f$index) / s$args$crit, 2), got("index_se"))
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
  dir <- tempfile("one")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  files <- run_program(file.path(examples_dir(), "defaults.def"), dir)
  entries <- read_table(files$entries)
  fits <- read_table(files$fits)
  one <- locations[locations$id == 1, ]
  r <- hr_bootstrap(one$east, one$north, seeds = c(1234, 5678))
  expect_same_table(entries[entries$id == "1", intersect(names(entries), names(r$steps))],
                    r$steps, "entries")
  # One set alone has no dates, and so no consecutive days.
  expect_same_table(fits[1, without_days(intersect(names(fits), names(r$fit)))], r$fit, "fits")
  expect_equal(r$fixes, 72L)
  expect_equal(r$seeds_start, c(1234L, 5678L))
  expect_equal(r$seed_source, "given")
})
