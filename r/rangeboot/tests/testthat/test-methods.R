# print, summary, as.data.frame and plot against the numbers they show.

# Four sets: 30 fixes (fitted), 4 (too few sample sizes to fit), 20 (fitted) and 4 again,
# so that two sets have a note and two have none.
mixed <- local({
  d <- rbind(locations[locations$id == 1, ][1:30, ], locations[locations$id == 2, ][1:4, ],
             locations[locations$id == 3, ][1:20, ],
             transform(locations[locations$id == 2, ][11:14, ], id = 4L))
  hr_bootstrap_sets(d, "id", "east", "north", date = "date", minpts = 3, nboot = 100,
                    seeds = c(1, 2), unit = "km2")
})

# The rows of a printed table: the words of each line after the header, up to the notes
# (printed wide enough that no row wraps).
wide <- function(expr) {
  old <- options(width = 250)
  on.exit(options(old))
  capture.output(expr)
}
table_rows <- function(text) {
  head <- grep("^ *(id|fixes) ", text)[1L]
  body <- text[-seq_len(head)]
  lapply(body[!startsWith(body, "note, ")], function(l) strsplit(trimws(l), " +")[[1]])
}

fixed <- function(v, d = 2) ifelse(is.na(v), "<NA>", sprintf("%.*f", d, v))

test_that("print of many sets shows each set's numbers and says each note for its set", {
  text <- wide(print(mixed))
  expect_equal(text[1:2], c(
    "Home range bootstrap of 4 sets (4 estimated, 0 skipped with fewer than 3 locations): 100 samples per size, areas in km2",
    sprintf("seeds 1 2 (given), after the run %d %d", mixed$seeds[1], mixed$seeds[2])))
  rows <- table_rows(text)
  f <- mixed$fits
  expect_length(rows, nrow(f))
  for (i in seq_len(nrow(f))) {
    expect_equal(rows[[i]][1:9], c(as.character(f$id[i]), format(f$first_date[i]),
                                   format(f$last_date[i]), as.character(f$fixes[i]),
                                   fixed(f$area_all[i]), fixed(f$index[i]),
                                   fixed(f$index_low[i]), fixed(f$index_high[i]),
                                   fixed(f$n95[i], 1)))
    expect_match(paste(rows[[i]][-(1:9)], collapse = " "), f$status[i], fixed = TRUE)
  }
  expect_equal(grep("^note, ", text, value = TRUE), c(
    "note, id 2 2026-03-01 to 2026-03-06: TOO FEW SAMPLE SIZES TO FIT THE CURVE",
    "note, id 4 2026-03-19 to 2026-03-25: TOO FEW SAMPLE SIZES TO FIT THE CURVE"))
  expect_equal(!is.na(f$note), c(FALSE, TRUE, FALSE, TRUE))
})

test_that("print of one set shows the area of all its fixes, not of the size before", {
  one <- locations[locations$id == 2, ]
  r <- hr_bootstrap(one$east, one$north, nboot = 200, seeds = c(3, 4))
  rows <- table_rows(wide(print(r)))
  all_fixes <- r$steps$estimate[r$steps$sample_size == nrow(one)]
  before <- r$steps$estimate[r$steps$sample_size == nrow(one) - 1L]
  expect_length(all_fixes, 1)
  expect_identical(r$fit$area_all, all_fixes)
  expect_equal(rows[[1]][1:6], c("48", fixed(all_fixes), fixed(r$fit$index),
                                 fixed(r$fit$index_low), fixed(r$fit$index_high),
                                 fixed(r$fit$n95, 1)))
  expect_false(fixed(before) == rows[[1]][2])
})

test_that("summary gives the settings and every column of the fits, and the sets skipped", {
  text <- capture.output(print(summary(mixed)))
  expect_equal(text[1:3], c(
    "Home range bootstrap: 100 samples per sample size, first size 3, step 1, areas in km2,",
    "normal intervals at 2 standard errors, at most 100 regression iterations",
    sprintf("seeds 1 2 (given), after the run %d %d", mixed$seeds[1], mixed$seeds[2])))
  expect_equal(text[-(1:4)], capture.output(print(mixed$fits, row.names = FALSE)))
  expect_identical(summary(mixed)$sets, mixed$fits)

  r <- suppressMessages(hr_bootstrap_sets(locations, "id", "east", "north", minpts = 40,
                                          nboot = 20, seeds = c(5, 6), crit = 1.96,
                                          start = c(300, 0.05)))
  text <- capture.output(print(summary(r)))
  expect_equal(text[2], "normal intervals at 1.96 standard errors, at most 100 regression iterations, start A = 300, B = 0.05")
  at <- which(text == "skipped, fewer than 40 locations:")
  expect_length(at, 1)
  expect_equal(text[-seq_len(at)], capture.output(print(r$skipped, row.names = FALSE)))
  expect_equal(r$skipped$id, 3L)
  expect_equal(r$skipped$fixes, 36L)
})

test_that("as.data.frame gives the rows of the result, named as the tables name them", {
  expect_identical(as.data.frame(mixed), mixed$steps)
  expect_identical(as.data.frame(mixed, what = "fits"), mixed$fits)
  expect_equal(names(mixed$steps),
               c("set", "id", "name", "period", "first_date", "last_date", "fixes",
                 "sample_size", "estimate", "std_err", "x_low", "x_high", "y_low", "y_high",
                 "unit"))
  expect_equal(names(mixed$fits),
               c("set", "id", "name", "period", "first_date", "last_date", "fixes", "area_all",
                 "index", "index_low", "index_high", "b", "b_low", "b_high", "n95",
                 "area_at_n95", "iterations", "status", "n95_above_fixes",
                 "area_all_above_index", "unit",
                 # the curves of tracking time, as the program's fits table ends
                 paste0(rep(c("fixes_", "days_"), each = 16),
                        c("exp_a", "exp_a_low", "exp_a_high", "exp_b", "exp_n95", "exp_aicc",
                          "hyp_a", "hyp_a_low", "hyp_a_high", "hyp_k", "hyp_n95", "hyp_aicc",
                          "pow_c", "pow_z", "pow_aicc", "best")),
                 "misses_means", "days_with_fixes", "span_days", "time_verdict", "note"))
  one <- hr_bootstrap(locations$east[1:30], locations$north[1:30], nboot = 50, seeds = c(1, 2))
  expect_identical(as.data.frame(one), one$steps)
  expect_identical(as.data.frame(one, what = "fits"), one$fit)
  expect_true(is.na(one$fit$unit))
  # The verdicts as defined, and none where there is no 95% sample size.
  f <- mixed$fits
  expect_identical(f$n95_above_fixes, ifelse(is.na(f$n95), NA, f$n95 > f$fixes))
  expect_identical(f$area_all_above_index, ifelse(is.na(f$n95), NA, f$area_all > f$index_high))
  expect_equal(unique(c(f$unit, mixed$steps$unit)), "km2")
  # Ids that are not numbers become the names, the sets numbered in order of appearance.
  named <- transform(locations, id = c("F1", "M7", "F1b")[id])
  r <- hr_bootstrap_sets(named, "id", "east", "north", nboot = 20, seeds = c(1, 2))
  expect_equal(r$fits$id, 1:3)
  expect_equal(r$fits$name, c("F1", "M7", "F1b"))
})

test_that("plot labels the areas with their unit and draws every set", {
  label_of <- function(r, ...) {
    f <- tempfile(fileext = ".fig")
    on.exit(unlink(f))
    suppressWarnings(grDevices::xfig(f, onefile = TRUE))
    suppressWarnings(plot(r, ...))  # xfig draws no semi-transparency
    grDevices::dev.off()
    l <- readLines(f)
    sub("\\\\001$", "", regmatches(l, regexpr("home range area.*", l)))
  }
  expect_equal(label_of(mixed, which = 1), "home range area (square kilometres)")
  one <- hr_bootstrap(locations$east[1:30], locations$north[1:30], nboot = 50, seeds = c(1, 2),
                      unit = "ha")
  expect_equal(label_of(one), "home range area (hectares)")
  plain <- hr_bootstrap(locations$east[1:30], locations$north[1:30], nboot = 50, seeds = c(1, 2))
  expect_equal(label_of(plain), "home range area")
  f <- tempfile(fileext = ".pdf")
  grDevices::pdf(f)
  expect_silent(plot(mixed))
  grDevices::dev.off()
  expect_gt(file.size(f), 0)
  unlink(f)
})

# The same sets in the file's whole metres, which unit = "ha" divides by 100 as the program
# reads them: the areas are mixed's own numbers, in hectares.
mixed_ha <- local({
  d <- rbind(locations[locations$id == 1, ][1:30, ], locations[locations$id == 2, ][1:4, ],
             locations[locations$id == 3, ][1:20, ],
             transform(locations[locations$id == 2, ][11:14, ], id = 4L))
  d$east <- round(d$east * 100)
  d$north <- round(d$north * 100)
  hr_bootstrap_sets(d, "id", "east", "north", date = "date", minpts = 3, nboot = 100,
                    seeds = c(1, 2), unit = "ha")
})

test_that("plot titles each set by its name and dates and says the verdicts in words", {
  texts_of <- function(r, ...) {
    f <- tempfile(fileext = ".fig")
    on.exit(unlink(f))
    suppressWarnings(grDevices::xfig(f, onefile = TRUE))
    suppressWarnings(plot(r, ...))
    grDevices::dev.off()
    l <- readLines(f)
    sub("\\\\001$", "", sub("^4( [^ ]+){12} ", "", grep("^4 ", l, value = TRUE)))
  }
  t <- texts_of(mixed_ha, which = 1)
  for (want in c("id 1, 2026-01-01 to 2026-03-13",
                 "More fixes needed: 95% of the index at 55.0 fixes, above the 30 taken",
                 "Levelled off: area of all fixes 278.09, within the index's interval")) {
    expect_true(want %in% t, label = want)
  }
  # A set's name stands in its title; a set without a 95% sample size has no verdict.
  named <- transform(locations[locations$id %in% 1:2, ], id = c("F1", "M7")[id])
  r <- hr_bootstrap_sets(named, "id", "east", "north", date = "date", nboot = 20,
                         seeds = c(1, 2))
  t <- texts_of(r, which = 2)
  expect_true(any(startsWith(t, "M7, 2026-")))
  t <- texts_of(mixed_ha, which = 2)
  expect_false(any(grepl("fixes needed|Enough fixes|levelled off", t, ignore.case = TRUE)))
})

test_that("plot draws the fitted curve past the largest sample size", {
  # The x axis reaches the 95% sample size (55.0, above the 30 fixes): its labels go to 50.
  f <- tempfile(fileext = ".fig")
  on.exit(unlink(f))
  suppressWarnings(grDevices::xfig(f, onefile = TRUE))
  suppressWarnings(plot(mixed_ha, which = 1))
  grDevices::dev.off()
  labels <- sub("\\\\001$", "", sub("^4( [^ ]+){12} ", "", grep("^4 1 0 ", readLines(f), value = TRUE)))
  expect_true("50" %in% labels)
})

test_that("plot says when the fitted curve misses the means, naming the better model", {
  # 320 fixes spread evenly over a disc: the hyperbola follows the bootstrap's means far
  # better than the exponential.
  i <- 0:319
  r <- 40000 * sqrt((i * 0.6180339887) %% 1)
  t <- 2 * pi * ((i * 0.7548776662) %% 1)
  one <- hr_bootstrap(round(4500000 + r * cos(t)), round(500000 + r * sin(t)), nboot = 40,
                      seeds = c(3, 4))
  expect_true(one$fit$misses_means)
  expect_lt(one$fit$fixes_hyp_aicc, one$fit$fixes_pow_aicc)
  f <- tempfile(fileext = ".fig")
  on.exit(unlink(f))
  suppressWarnings(grDevices::xfig(f, onefile = TRUE))
  suppressWarnings(plot(one))
  grDevices::dev.off()
  t <- sub("\\\\001$", "", sub("^4( [^ ]+){12} ", "", grep("^4 ", readLines(f), value = TRUE)))
  expect_true(sprintf("The fitted curve misses the means: the hyperbola fits them better (AICc lower by %.1f)",
                      one$fit$fixes_exp_aicc - one$fit$fixes_hyp_aicc) %in% t)
})
