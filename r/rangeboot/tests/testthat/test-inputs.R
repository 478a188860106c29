# Bad input is an R error that says what is wrong, never a crash.

xy <- locations[locations$id == 1, ]
x <- xy$east
y <- xy$north

test_that("bad coordinates and settings of one set are refused", {
  over <- rangeboot:::capacity() %/% 72L + 1L  # copies of the 72 locations that exceed a set's capacity
  cases <- list(
    list(quote(hr_bootstrap(as.character(x), y)), "'x' must be numeric"),
    list(quote(hr_bootstrap(x, replace(y, 7, NA))), "'y' must be finite: row 7 is NA"),
    list(quote(hr_bootstrap(replace(x, 3, Inf), y)), "'x' must be finite: row 3 is Inf"),
    list(quote(hr_bootstrap(x, replace(y, 2, NaN))), "row 2 is NaN"),
    list(quote(hr_bootstrap(x, y[-1])), "'x' and 'y' differ in length: 72 and 71"),
    list(quote(hr_bootstrap(x[1:2], y[1:2])), "at least 3 locations"),
    list(bquote(hr_bootstrap(rep(x, .(over)), rep(y, .(over)))), sprintf("at most %d locations, there are %d", rangeboot:::capacity(), 72L * over)),
    list(quote(hr_bootstrap(replace(x, 1, 1e39), y)), "row 1: east \\(x\\).*beyond the range"),
    list(quote(hr_bootstrap(x, y, nboot = 0)), "'nboot' must be a whole number from 1 to 2000"),
    list(quote(hr_bootstrap(x, y, nboot = 2001)), "'nboot'"),
    list(quote(hr_bootstrap(x, y, nboot = 10.5)), "'nboot'"),
    list(quote(hr_bootstrap(x, y, nboot = "10")), "'nboot'"),
    list(quote(hr_bootstrap(x, y, initsz = 2)), "'initsz' must be a whole number from 3 to 999"),
    list(quote(hr_bootstrap(x, y, incr = 0)), "'incr' must be a whole number from 1 to 999"),
    list(quote(hr_bootstrap(x, y, crit = 0)), "'crit' must be a number above 0"),
    list(quote(hr_bootstrap(x, y, crit = 9999.95)), "below 9999.95"),
    list(quote(hr_bootstrap(x, y, maxit = 1)), "'maxit' must be a whole number from 2 to 99999"),
    list(quote(hr_bootstrap(x, y, maxit = 100000)), "'maxit'"),
    list(quote(hr_bootstrap(x, y, seeds = c(0, 5))), "'seeds' must be NULL or two whole numbers from 1 to 32767"),
    list(quote(hr_bootstrap(x, y, seeds = c(1, 32768))), "'seeds'"),
    list(quote(hr_bootstrap(x, y, seeds = 12)), "'seeds'"),
    list(quote(hr_bootstrap(x, y, start = 1)), "'start' must be NULL or two finite numbers"),
    list(quote(hr_bootstrap(x, y, start = c(1, NA))), "'start'"),
    list(quote(hr_bootstrap(x, y, threads = -1)), "'threads' must be a whole number from 0"),
    list(quote(hr_bootstrap(x, y, unit = "acres")), "'unit' must be NULL or one of \"ha\", \"km2\", \"m2\", not \"acres\""),
    list(quote(hr_bootstrap(x, y, unit = c("ha", "km2"))), "'unit'")
  )
  for (k in cases) expect_error(eval(k[[1]]), k[[2]], label = deparse(k[[1]]))
})

test_that("bad columns and settings of many sets are refused", {
  n_big <- rangeboot:::capacity() + 1L
  big <- data.frame(id = 1, east = x[1] + seq_len(n_big) / 7, north = y[1] + (seq_len(n_big) %% 13))
  cases <- list(
    list(quote(hr_bootstrap_sets(as.list(locations), "id", "east", "north")), "'data' must be a data frame"),
    list(quote(hr_bootstrap_sets(locations, "animal", "east", "north")), "'data' has no column 'animal'"),
    list(quote(hr_bootstrap_sets(locations, "id", locations$east[-1], "north")), "'x' must name a column of 'data' or hold one value per row \\(156\\), not 155"),
    list(quote(hr_bootstrap_sets(transform(locations, id = replace(id, 9, NA)), "id", "east", "north")), "'id' is missing at row 9"),
    list(quote(hr_bootstrap_sets(transform(locations, north = replace(north, 80, Inf)), "id", "east", "north")), "'y' must be finite: row 80"),
    list(quote(hr_bootstrap_sets(big, "id", "east", "north")), sprintf("the set of id 1 beginning at row 1 has more than %d locations", rangeboot:::capacity())),
    list(quote(hr_bootstrap_sets(locations, "id", "east", "north", minpts = 2)), sprintf("'minpts' must be a whole number from 3 to %d", rangeboot:::capacity())),
    list(quote(hr_bootstrap_sets(locations, "id", "east", "north", periods = rep(1, 12))), "'periods' needs 'date'"),
    list(quote(hr_bootstrap_sets(locations, "id", "east", "north", date = "date", periods = 1:11)), "'periods' must be NULL or 12 whole numbers from 1 to 12"),
    list(quote(hr_bootstrap_sets(locations, "id", "east", "north", date = "date", periods = c(0, 1:11))), "'periods'"),
    list(quote(hr_bootstrap_sets(locations, "id", "east", "north", date = "north")), "'date' must be a Date"),
    list(quote(hr_bootstrap_sets(transform(locations, date = replace(date, 4, NA)), "id", "east", "north", date = "date")), "'date' is missing at row 4"),
    list(quote(hr_bootstrap_sets(locations, "id", "east", "north", nboot = 5000)), "'nboot'"),
    list(quote(hr_bootstrap_sets(locations, "id", "east", "north", nbot = 50)), "unused argument")
  )
  for (k in cases) expect_error(eval(k[[1]]), k[[2]], label = deparse(k[[1]]))
})
