# The two entry points. Both hand the checked columns to the compiled bootstrap, which forms
# the sets and runs them as the program does, and shape its columns into data frames.

run_sets <- function(codes, labels, parts, x, y, periods, minpts, s) {
  empty <- integer(0)
  ints <- c(minpts, s$initsz, s$incr, s$nboot, s$maxit, s$threads)
  r <- tryCatch(
    .Call(rb_sets, codes,
          if (is.null(parts)) empty else parts$month,
          if (is.null(parts)) empty else parts$day,
          if (is.null(parts)) empty else parts$year,
          y, x, labels, if (is.null(periods)) empty else periods, as.integer(ints), s$crit,
          if (is.null(s$start)) double(0) else s$start,
          if (is.null(s$seeds)) empty else s$seeds),
    error = function(e) stop(conditionMessage(e), call. = FALSE))
  r$seed_source <- if (is.null(s$seeds)) "clock" else "given"
  r
}

# The fit columns as the package shows them: the index A with its 95% interval, B with its
# interval, and the sample size at which the curve reaches 95% of A.
fit_frame <- function(f) {
  data.frame(index = f$A, index_low = f$A - f$HW1, index_high = f$A + f$HW1,
             b = f$B, b_low = f$B - f$HW2, b_high = f$B + f$HW2,
             n95 = f$n95, area_at_n95 = f$area95, iterations = f$iterations,
             status = f$status, note = ifelse(nzchar(f$note), f$note, NA_character_),
             stringsAsFactors = FALSE)
}

step_frame <- function(st) {
  data.frame(sample_size = st$sample_size, estimate = st$estimate, std_err = st$std_err,
             x_low = st$x_low, x_high = st$x_high, y_low = st$y_low, y_high = st$y_high)
}

settings_of <- function(s, minpts = NULL) {
  c(list(minpts = minpts), s[c("nboot", "initsz", "incr", "crit", "maxit", "start")])
}

hr_bootstrap <- function(x, y, nboot = 1000, initsz = 3, incr = 1, crit = 2, maxit = 100,
                         start = NULL, seeds = NULL, threads = 0) {
  x <- check_coordinate(x, "x")
  y <- check_coordinate(y, "y")
  if (length(x) != length(y)) {
    stop(sprintf("'x' and 'y' differ in length: %d and %d", length(x), length(y)),
         call. = FALSE)
  }
  n <- length(x)
  if (n < 3L) stop(sprintf("at least 3 locations are needed, there are %d", n), call. = FALSE)
  if (n > 8898L) {
    stop(sprintf("a set holds at most 8898 locations, there are %d", n), call. = FALSE)
  }
  s <- check_settings(nboot = nboot, initsz = initsz, incr = incr, crit = crit,
                      maxit = maxit, start = start, seeds = seeds, threads = threads)
  r <- run_sets(rep(1L, n), "1", NULL, x, y, NULL, 3L, s)
  structure(list(steps = step_frame(r$steps), fit = fit_frame(r$fits), n = n,
                 seeds = r$seeds, seeds_start = r$seeds_start, seed_source = r$seed_source,
                 settings = settings_of(s)),
            class = "rangeboot")
}

hr_bootstrap_sets <- function(data, id, x, y, date = NULL, periods = NULL, minpts = 10, ...) {
  if (!is.data.frame(data)) stop("'data' must be a data frame", call. = FALSE)
  if (nrow(data) == 0L) stop("'data' has no rows", call. = FALSE)
  ids <- column_of(data, id, "id")
  if (!is.atomic(ids)) stop("'id' must be a vector of animal identifiers", call. = FALSE)
  if (anyNA(ids)) stop(sprintf("'id' is missing at row %d", which(is.na(ids))[1L]), call. = FALSE)
  xs <- check_coordinate(column_of(data, x, "x"), "x")
  ys <- check_coordinate(column_of(data, y, "y"), "y")
  dates <- if (is.null(date)) NULL else column_of(data, date, "date")
  parts <- if (is.null(dates)) NULL else date_parts(dates)
  periods <- check_periods(periods)
  if (!is.null(periods) && is.null(dates)) {
    stop("'periods' needs 'date': the period of a location is that of its month",
         call. = FALSE)
  }
  minpts <- whole_in(minpts, "minpts", 3, 500, "locations a set needs to be estimated")
  s <- do.call(check_settings, list(...))

  keys <- unique(ids)
  codes <- match(ids, keys)
  r <- run_sets(codes, as.character(keys), parts, xs, ys, periods, minpts, s)

  first <- r$sets$first_row
  last <- first + r$sets$n - 1L
  sets <- data.frame(set = seq_along(first), id = ids[first], stringsAsFactors = FALSE)
  if (!is.null(dates)) {
    sets$period <- if (is.null(periods)) NA_integer_ else periods[parts$month[first]]
    sets$first_date <- dates[first]
    sets$last_date <- dates[last]
  }
  sets$n <- r$sets$n
  key <- function(set) sets[set, , drop = FALSE]

  steps <- cbind(key(r$steps$set), step_frame(r$steps))
  fits <- cbind(key(r$fits$set), fit_frame(r$fits))
  skipped <- sets[!as.logical(r$sets$analysed), , drop = FALSE]
  for (nm in c("steps", "fits", "skipped")) {
    f <- get(nm)
    rownames(f) <- NULL
    assign(nm, f)
  }
  if (nrow(skipped)) {
    message(sprintf("skipped (fewer than %d locations): %s", minpts,
                    paste(sprintf("id %s%s with %d", skipped$id,
                                  if (is.null(dates)) "" else
                                    sprintf(" %s to %s", skipped$first_date, skipped$last_date),
                                  skipped$n), collapse = "; ")))
  }
  structure(list(steps = steps, fits = fits, skipped = skipped, sets = sets,
                 seeds = r$seeds, seeds_start = r$seeds_start, seed_source = r$seed_source,
                 settings = c(settings_of(s, minpts), list(periods = periods))),
            class = "rangeboot")
}
