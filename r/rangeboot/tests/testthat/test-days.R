# The area of consecutive days against the program's --days table and the days_ columns of
# its fits table: every field exactly, for dates and for date-times alike.

test_that("hr_days gives the program's days table and fits, field by field", {
  dir <- tempfile("days")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  days_file <- file.path(dir, "days.csv")
  files <- run_program(file.path(examples_dir(), "defaults.def"), dir,
                       extra = c("--days", shQuote(days_file)))
  table <- read_table(days_file)
  fits <- read_table(files$fits)
  by_date <- hr_days(locations, "id", "east", "north", date = "date")
  # A date-time's calendar day is the same day: noon in its own time zone.
  stamped <- locations
  stamped$date <- as.POSIXct(paste(format(locations$date), "12:00"), tz = "Etc/GMT+5")
  by_time <- hr_days(stamped, "id", "east", "north", date = "date")
  for (r in list(by_date, by_time)) {
    expect_s3_class(r, "rangeboot_days")
    # The program's table names the location file; a data frame has none.
    expect_same_table(table[setdiff(names(table), "file")], r$days, "days")
    cols <- c("id", grep("^days_", names(fits), value = TRUE),
              "time_verdict")
    expect_same_table(fits[cols], r$fits, "fits")
  }
  expect_identical(by_date$days, by_time$days)
  expect_identical(by_date$fits$time_verdict,
                   c("TRACKED LONG ENOUGH: 95% OF THE AREA IN 136 DAYS OF 179",
                     "TRACKED LONG ENOUGH: 95% OF THE AREA IN 86 DAYS OF 90",
                     "TRACKED TOO SHORT: 95% OF THE AREA NEEDS 239 DAYS, TRACKED 119"))
  expect_output(print(by_date), "id 3  2026-05-01 to 2026-08-27, 119 days, 36 with fixes")
})

test_that("hr_days names what it cannot use", {
  expect_error(hr_days(locations, "id", "east", "north"), "'date' is needed")
  expect_error(hr_days(locations, "id", "east", "north", date = "id"),
               "'date' must be a Date or date-time column")
  expect_error(hr_days(locations, "id", "east", "north", date = "date", unit = "acre"),
               "unit")
})

test_that("a small track worked by hand gives the program's days table", {
  # June 28 to July 3, 2024 (tests/cli/days_test.cpp works it by hand): a day of one fix, two
  # days without any, so that a window of those two alone holds no fix.
  hand <- data.frame(id = 1L,
                     date = as.Date(c(rep("2024-06-28", 3), "2024-06-29", rep("2024-07-02", 2),
                                      rep("2024-07-03", 4))),
                     north = c(0, 2, 0, 2, 4, 4, 10, 11, 11, 10),
                     east = c(0, 0, 2, 2, 0, 1, 10, 10, 11, 11))
  dir <- tempfile("hand")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  track <- file.path(dir, "track.dat")
  lt <- as.POSIXlt(hand$date)
  writeLines(sprintf("%2d %2d %2d %2d %7.2f %6.2f", 1L, lt$mon + 1L, lt$mday, lt$year %% 100L,
                     hand$north, hand$east), track)
  days_file <- file.path(dir, "days.csv")
  run_program(file.path(examples_dir(), "defaults.def"), dir, input = track,
              extra = c("--days", shQuote(days_file)))
  table <- read_table(days_file)
  r <- hr_days(hand, "id", "east", "north", date = "date")
  expect_same_table(table[setdiff(names(table), "file")], r$days, "days")
  expect_identical(r$days$mean, c(0.75, 4, 4, 17 / 3, 16.5, 41))
  expect_identical(r$days$windows, c(4L, 4L, 4L, 3L, 2L, 1L))
})

test_that("plot of hr_days draws the three models, names the best and says the verdict", {
  texts_of <- function(r, ...) {
    f <- tempfile(fileext = ".fig")
    on.exit(unlink(f))
    suppressWarnings(grDevices::xfig(f, onefile = TRUE))
    suppressWarnings(plot(r, ...))  # xfig draws no semi-transparency
    grDevices::dev.off()
    l <- readLines(f)
    sub("\\\\001$", "", sub("^4( [^ ]+){12} ", "", grep("^4 ", l, value = TRUE)))
  }
  d <- hr_days(locations, "id", "east", "north", date = "date")
  t <- texts_of(d, which = 1)
  expect_true("Tracked long enough: 95% of the area in 136 of 179 days" %in% t)
  expect_true("days tracked (w consecutive days)" %in% t)
  words <- c(exponential = "exponential", hyperbola = "hyperbola", power = "power law")
  best <- d$fits$days_best[1]
  expect_true(paste(words[[best]], "(best)") %in% t)
  expect_setequal(intersect(t, c(words, paste(words, "(best)"))),
                  ifelse(names(words) == best, paste(words, "(best)"), words))
  expect_true("Tracked too short: 95% of the area needs 239 days, tracked 119" %in%
                texts_of(d, which = 3))
  # An animal walking east at 2 km a day: its windows' areas grow with their days.
  walk <- data.frame(id = 7L, date = rep(as.Date("2026-03-01") + 0:23, each = 6),
                     k = rep(0:5, 24))
  walk$east <- 4500000 + 2000 * as.integer(walk$date - walk$date[1]) + 300 * walk$k
  walk$north <- 500000 + ifelse(walk$k %% 2 == 0, -1000, 1000) + 37 * walk$k
  w <- hr_days(walk, "id", "east", "north", date = "date")
  expect_identical(w$fits$time_verdict, "NOT SETTLED: AREA STILL GROWING WITH TIME")
  t <- texts_of(w)
  expect_true(sprintf("Not settled: area still growing with time (exponent %.2f)",
                      w$fits$days_pow_z) %in% t)
  expect_true("power law (best)" %in% t)
  expect_error(plot(d, which = 4), "'which' must pick rows of the fits, 1 to 3")
})

test_that("hr_days takes metres with a unit, as hr_bootstrap_sets does", {
  # The example's whole metres with unit "ha" give the hectometres' areas in hectares, bit
  # for bit (hr_prepare's data frames hold metres).
  metres <- locations
  metres$east <- round(locations$east * 100)
  metres$north <- round(locations$north * 100)
  given <- hr_days(locations, "id", "east", "north", date = "date")
  ha <- hr_days(metres, "id", "east", "north", date = "date", unit = "ha")
  for (col in c("mean", "sd", "min", "max")) expect_identical(ha$days[[col]], given$days[[col]])
  expect_identical(unique(ha$days$unit), "ha")
  expect_identical(ha$fits$time_verdict, given$fits$time_verdict)
  lonlat <- transform(locations, east = east / 1000, north = north / 1000)
  expect_error(hr_days(lonlat, "id", "east", "north", date = "date", unit = "ha"),
               "longitude and latitude")
})
