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
