# Schedules of sample sizes: "log:M" and a list of sizes give exactly the numbers of the
# program's tables under the same --sizes, through both entry points; the settings keep the
# schedule and the print shows it; a bad schedule is refused naming 'sizes' and the value.

# One animal of 2000 fixes in the example's columns (hundredths in whole numbers), from a
# rule the Python tests share: distinct points spread over a square of 200 by 200, six a day.
generated <- function(n = 2000L) {
  k <- seq_len(n)
  data.frame(id = 1L, date = as.Date("2026-01-01") + (k - 1L) %/% 6L,
             north = (4500000L + (k * 7919L) %% 20011L) / 100,
             east = (500000L + (k * 104729L) %% 19997L) / 100)
}

schedules <- list(
  # Twelve log-spaced sizes of a set of thousands, the case the schedule is for.
  list(what = "log:12 on 2000 fixes", data = generated(), option = "log:12", sizes = "log:12"),
  # Out of order, repeated, and 60 above two of the example's sets, which leave it out.
  list(what = "a list on the example", data = NULL, option = "60,5,10,20,40,5",
       sizes = c(60, 5, 10, 20, 40, 5))
)

for (sc in schedules) {
  test_that(paste(sc$what, "gives the program's tables under --sizes", sc$option), {
    dir <- tempfile("sizes")
    dir.create(dir)
    on.exit(unlink(dir, recursive = TRUE), add = TRUE)
    d <- if (is.null(sc$data)) locations else sc$data
    input <- if (is.null(sc$data)) {
      file.path(examples_dir(), "locations.dat")
    } else {
      write_locations(d, file.path(dir, "locations.dat"))
    }
    files <- run_program(cheap_settings(file.path(dir, "cheap.def")), dir, input,
                         c("--sizes", sc$option))
    entries <- read_table(files$entries)
    fits <- read_table(files$fits)
    warned <- character(0)
    r <- withCallingHandlers(
      hr_bootstrap_sets(d, "id", "east", "north", date = "date", nboot = 50,
                        seeds = c(1234, 5678), sizes = sc$sizes),
      warning = function(w) {
        warned <<- c(warned, conditionMessage(w))
        invokeRestart("muffleWarning")
      })
    expect_same_table(entries, r$steps, "entries")
    expect_same_table(fits, r$fits, "fits")
    expect_identical(r$settings$sizes, if (is.character(sc$sizes)) sc$sizes else
      as.integer(sc$sizes))

    if (is.character(sc$sizes)) {
      # Twelve distinct rising sizes from 3 to 1999, then all 2000.
      n <- r$steps$sample_size
      expect_length(n, 13)
      expect_equal(n[c(1, 12, 13)], c(3L, 1999L, 2000L))
      expect_true(all(diff(n) > 0))
      expect_length(warned, 0)
      # One set alone draws the same, from the same seeds.
      one <- hr_bootstrap(d$east, d$north, nboot = 50, seeds = c(1234, 5678), sizes = sc$sizes)
      expect_same_table(entries[intersect(names(entries), names(one$steps))], one$steps,
                        "one set's entries")
      expect_same_table(fits[without_days(intersect(names(fits), names(one$fit)))], one$fit,
                        "one set's fit")
    } else {
      # Each set draws the listed sizes below its locations, and both say so once, at the
      # first set that leaves one out.
      for (id in unique(r$steps$id)) {
        f <- r$fits$fixes[r$fits$id == id]
        expect_equal(r$steps$sample_size[r$steps$id == id],
                     c(Filter(function(v) v < f, c(5L, 10L, 20L, 40L, 60L)), f))
      }
      expect_equal(warned, paste0(
        "sizes: 1 of the sizes listed is not from 3 to 47 and left out for id 2 2026-03-01 ",
        "to 2026-05-29 (48 locations); every set leaves out those outside 3 to its ",
        "locations - 1"))
      expect_match(files$said, paste("--sizes: 1 of the sizes listed is not from 3 to 47 and",
                                     "left out for ID 2 (48 locations)"),
                   fixed = TRUE, all = FALSE)
    }
  })
}

test_that("print and summary show the schedule the sizes came from", {
  one <- locations[locations$id == 2, ]
  cases <- list(
    list(sizes = "log:6",
         one = "Home range bootstrap of 48 locations: 20 samples at sizes 3, 5, 9, 16, 27, 47, all",
         summary = "Home range bootstrap: 20 samples per sample size, 6 sizes on a log scale from first size 3,"),
    list(sizes = c(30, 3, 4, 5, 6, 10, 20, 30),
         one = "Home range bootstrap of 48 locations: 20 samples at sizes 3, 4, 5, ..., 30, all",
         summary = "Home range bootstrap: 20 samples per sample size, sizes 3, 4, 5, ..., 30,"),
    list(sizes = NULL,
         one = "Home range bootstrap of 48 locations: 20 samples at sizes 3, 4, ..., all",
         summary = "Home range bootstrap: 20 samples per sample size, first size 3, step 1,")
  )
  for (k in cases) {
    r <- hr_bootstrap(one$east, one$north, nboot = 20, seeds = c(1, 2), sizes = k$sizes)
    expect_equal(capture.output(print(r))[1], k$one)
    expect_equal(capture.output(print(summary(r)))[1], k$summary)
  }
  r <- hr_bootstrap_sets(locations, "id", "east", "north", nboot = 20, seeds = c(1, 2),
                         sizes = "log:5", unit = "ha")
  expect_equal(capture.output(print(r))[1],
               "Home range bootstrap of 3 sets (3 estimated, 0 skipped with fewer than 10 locations): 20 samples per size, 5 sizes on a log scale from first size 3, areas in ha")
})

test_that("bad schedules are refused naming 'sizes' and the value", {
  one <- locations[locations$id == 2, ]
  cap <- rangeboot:::capacity()
  run <- function(sizes) hr_bootstrap(one$east, one$north, nboot = 5, sizes = sizes)
  log_needs <- sprintf("'sizes' must be NULL, \"log:M\" with M a whole number from 2 to %d", cap)
  whole <- sprintf("'sizes' must be whole numbers from 3 to %d \\(the sample sizes\\): ", cap)
  any_of <- sprintf("'sizes' must be NULL, \"log:M\" or whole numbers from 3 to %d", cap)
  cases <- list(
    list("log:1", paste0(log_needs, ".*not \"log:1\"")),
    list(sprintf("log:%d", cap + 1), sprintf("not \"log:%d\"", cap + 1)),
    list("log:", "not \"log:\""),
    list("log:x", "not \"log:x\""),
    list("log: 5", "not \"log: 5\""),
    list("LOG:5", "not \"LOG:5\""),
    list("3,5,10", "not \"3,5,10\""),
    list(c("log:5", "log:6"), "not c\\(\"log:5\", \"log:6\"\\)"),
    list(NA_character_, "not NA"),
    list(2, paste0(whole, "element 1 is 2$")),
    list(c(3, 2.5), paste0(whole, "element 2 is 2.5$")),
    list(c(3, NA), paste0(whole, "element 2 is NA$")),
    list(c(3, 4, Inf), paste0(whole, "element 3 is Inf$")),
    list(cap + 1, paste0(whole, "element 1 is ", cap + 1, "$")),
    list(numeric(0), paste0(any_of, ".*not numeric\\(0\\)")),
    list(list(3), "not list\\(3\\)"),
    list(TRUE, "not TRUE")
  )
  for (k in cases) expect_error(run(k[[1]]), k[[2]], label = deparse(k[[1]]))
  expect_error(hr_bootstrap_sets(locations, "id", "east", "north", sizes = "log:0"),
               "'sizes' must be NULL, \"log:M\".*not \"log:0\"")
})
