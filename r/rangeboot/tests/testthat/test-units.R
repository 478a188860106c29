# Areas in the unit asked for: metres given with a unit give the program's tables bit for
# bit, as it reads the same whole metres with 0, 2 or 3 implied decimals; longitude and
# latitude given as metres are refused (warned about without a unit); repeated positions
# stay where they are unless the earlier versions' move is asked for.

# The example's saved defaults with both coordinates read with `decimals` implied
# decimals, 200 samples, and the unit stated.
settings_for <- function(path, decimals, unit) {
  l <- readLines(file.path(examples_dir(), "defaults.def"))
  stopifnot(l[3] == " 1000", l[11] == " 13 19  2", l[12] == " 21 26  2")
  l[3] <- "  200"
  l[6] <- formatC(sprintf("(T 1,I2,T 4,I2,T 7,I2,T10,I2,T13,F7.%d,T21,F6.%d)", decimals,
                          decimals), width = -60)
  l[11] <- sprintf(" 13 19  %d", decimals)
  l[12] <- sprintf(" 21 26  %d", decimals)
  writeLines(c(l[nzchar(l) | seq_along(l) < length(l)], paste("UNIT", unit)), path)
  path
}

for (case in list(list("m2", 0L), list("ha", 2L), list("km2", 3L))) {
  test_that(sprintf("metres with unit = \"%s\" give the program's tables bit for bit", case[[1]]), {
    dir <- tempfile("units")
    dir.create(dir)
    on.exit(unlink(dir, recursive = TRUE), add = TRUE)
    files <- run_program(settings_for(file.path(dir, "s.def"), case[[2]], case[[1]]), dir)
    l <- readLines(file.path(examples_dir(), "locations.dat"))
    m <- transform(locations, north = as.numeric(substr(l, 13, 19)),
                   east = as.numeric(substr(l, 21, 26)))
    r <- hr_bootstrap_sets(m, "id", "east", "north", date = "date", nboot = 200,
                           seeds = c(1234, 5678), unit = case[[1]])
    expect_same_table(read_table(files$entries), r$steps, "entries")
    expect_same_table(read_table(files$fits), r$fits, "fits")
    expect_equal(unique(r$fits$unit), case[[1]])
  })
}

test_that("longitude and latitude given as metres are refused, and warned about without a unit", {
  lon <- 7.12 + 0.01 * cos(0:29)
  lat <- 46.5 + 0.01 * sin(0:29)
  for (unit in c("m2", "ha", "km2")) {
    expect_error(hr_bootstrap(lon, lat, nboot = 10, seeds = c(1, 2), unit = unit),
                 "x and y look like longitude and latitude.*rangeprep --lon --lat")
  }
  expect_warning(hr_bootstrap(lon, lat, nboot = 10, seeds = c(1, 2)), "square degrees")
  expect_no_warning(hr_bootstrap(lon * 100, lat, nboot = 10, seeds = c(1, 2)))
})

test_that("the den's square is one hectare unless the old move is asked", {
  # 100 m by 100 m, its corners and side middles, the north-east corner three more times.
  east <- c(0, 100, 0, 100, 50, 100, 50, 0, 100, 100, 100) + 511900
  north <- c(0, 0, 100, 100, 0, 50, 100, 50, 100, 100, 100) + 4512300
  new <- hr_bootstrap(east, north, nboot = 20, seeds = c(5, 6), unit = "ha")
  expect_equal(new$fit$area_all, 1, tolerance = 1e-9)
  old <- hr_bootstrap(east, north, nboot = 20, seeds = c(5, 6), unit = "ha", repeat_move = "0.01")
  expect_equal(old$fit$area_all, 1.015, tolerance = 1e-9)
  expect_error(hr_bootstrap(east, north, repeat_move = "0.02"),
               "'repeat_move' must be \"smallest\" or \"0.01\", not \"0.02\"")
})
