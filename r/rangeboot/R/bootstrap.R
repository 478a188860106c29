# The two entry points. Both hand the checked columns to the compiled bootstrap, which forms
# the sets and runs them as the program does, and shape its columns into data frames whose
# columns are named as the command line's tables (--csv, --fits) name theirs.

# The largest set the engine takes.
capacity <- function() .Call(rb_capacity)

# The limits of the settings, the engine's table: by argument name c(lo, hi), and crit_below.
limits <- function() .Call(rb_limits)

# rows: with the rows grouped by id, each position's row in the data, or NULL.
run_sets <- function(codes, parts, x, y, periods, minpts, s, label, rows = NULL) {
  empty <- integer(0)
  # With a unit the engine refuses longitude and latitude given as metres; without one the
  # areas would be in square degrees.
  if (is.null(s$unit) && .Call(rb_lonlat, y, x)) {
    warning(paste0("x and y look like longitude and latitude (every x within +-180, every y ",
                   "within +-90, spread over a few degrees): the areas are then in square ",
                   "degrees; project them first (rangeprep --lon --lat does) and give the ",
                   "metres with unit = \"ha\", \"km2\" or \"m2\""), call. = FALSE)
  }
  # Seeds not given are drawn from R's random number generator: calls in a loop each get
  # their own sequence (the program's clock seeds repeat within a second), and set.seed()
  # makes a script repeatable.
  drawn <- is.null(s$seeds)
  if (drawn) s$seeds <- sample.int(32767L, 2L, replace = TRUE)
  ints <- c(minpts, s$initsz, s$incr, s$nboot, s$maxit, s$threads,
            if (identical(s$draw, "streams")) 1L else 0L)
  r <- tryCatch(
    .Call(rb_sets, codes,
          if (is.null(parts)) empty else parts$month,
          if (is.null(parts)) empty else parts$day,
          if (is.null(parts)) empty else parts$year,
          y, x, if (is.null(periods)) empty else periods, as.integer(ints), s$crit,
          if (is.null(s$start)) double(0) else s$start,
          if (is.null(s$seeds)) empty else s$seeds,
          if (is.character(s$sizes)) s$sizes else "",
          if (is.numeric(s$sizes)) s$sizes else empty,
          if (is.null(s$unit)) "" else s$unit, s$repeat_move),
    error = function(e) {
      m <- conditionMessage(e)
      if (!is.null(rows)) {
        at <- gregexpr("\\brow [0-9]+", m)
        hit <- regmatches(m, at)[[1]]
        regmatches(m, at) <- list(paste("row", rows[as.integer(sub("row ", "", hit))]))
      }
      # A set too large is named by its animal as well as its first row.
      row <- regmatches(m, regexec("^the set beginning at row ([0-9]+)", m))[[1]]
      if (length(row)) {
        m <- sub("^the set ", sprintf("the set of %s ", label(as.integer(row[2L]))), m)
      }
      stop(m, call. = FALSE)
    })
  r$seed_source <- if (drawn) "drawn" else "given"
  r
}

# The fit columns of the engine, as a data frame; `note` is NA where the report has none.
fit_frame <- function(f, time, unit) {
  d <- as.data.frame(f[c("fixes", "area_all", "index", "index_low", "index_high", "b", "b_low",
                         "b_high", "n95", "area_at_n95", "iterations", "status",
                         "n95_above_fixes", "area_all_above_index")],
                     stringsAsFactors = FALSE)
  d$unit <- rep(unit, nrow(d))
  d <- cbind(d, time_frame(time))
  d$note <- ifelse(nzchar(f$note), f$note, NA_character_)
  d
}

step_frame <- function(st, unit) {
  data.frame(sample_size = st$sample_size, estimate = st$estimate, std_err = st$std_err,
             x_low = st$x_low, x_high = st$x_high, y_low = st$y_low, y_high = st$y_high,
             unit = rep(unit, length(st$sample_size)), stringsAsFactors = FALSE)
}

settings_of <- function(s, minpts = NULL) {
  c(list(minpts = minpts),
    s[c("nboot", "initsz", "incr", "sizes", "crit", "maxit", "start", "unit", "draw",
        "repeat_move")])
}

# Listed sizes a set cannot draw are said once a call, at the first set bootstrapped that
# leaves some out, as the command line says them.
warn_dropped <- function(sizes, fixes, who) {
  if (!is.numeric(sizes)) return(invisible())
  listed <- unique(sizes)
  dropped <- vapply(fixes, function(n) sum(listed > n - 1L), 0L)
  k <- which(dropped > 0L)[1L]
  if (is.na(k)) return(invisible())
  warning(sprintf(paste0("sizes: %d of the sizes listed %s not from 3 to %d and left out for ",
                         "%s (%d locations)%s"),
                  dropped[k], if (dropped[k] == 1L) "is" else "are", fixes[k] - 1L, who[k],
                  fixes[k], if (length(fixes) > 1L) {
                    "; every set leaves out those outside 3 to its locations - 1"
                  } else ""),
          call. = FALSE)
}

hr_bootstrap <- function(x, y, nboot = 1000, initsz = 3, incr = 1, crit = 2, maxit = 100,
                         start = NULL, seeds = NULL, threads = 0, unit = NULL, sizes = NULL,
                         draw = "urand", repeat_move = c("smallest", "0.01")) {
  x <- check_coordinate(x, "x")
  y <- check_coordinate(y, "y")
  if (length(x) != length(y)) {
    stop(sprintf("'x' and 'y' differ in length: %d and %d", length(x), length(y)),
         call. = FALSE)
  }
  n <- length(x)
  if (n < 3L) stop(sprintf("at least 3 locations are needed, there are %d", n), call. = FALSE)
  if (n > capacity()) {
    stop(sprintf("a set holds at most %d locations, there are %d", capacity(), n),
         call. = FALSE)
  }
  s <- check_settings(nboot = nboot, initsz = initsz, incr = incr, crit = crit,
                      maxit = maxit, start = start, seeds = seeds, threads = threads,
                      unit = unit, sizes = sizes, draw = draw, repeat_move = repeat_move)
  warn_dropped(s$sizes, n, "the set")
  r <- run_sets(rep(1L, n), NULL, x, y, NULL, 3L, s, function(row) "the locations")
  structure(list(steps = step_frame(r$steps, s$unit_value),
                 fit = fit_frame(r$fits, r$time, s$unit_value), fixes = n,
                 seeds = r$seeds, seeds_start = r$seeds_start, seed_source = r$seed_source,
                 settings = settings_of(s)),
            class = "rangeboot")
}

# An id whose rows come back after another id's: each run of its rows is a set of its own.
# Said once a call, for the first such id, with how many sets come back in all.
warn_returns <- function(codes, label) {
  if (length(codes) < 2L) return(invisible())
  starts <- c(1L, which(codes[-1L] != codes[-length(codes)]) + 1L)
  back <- which(duplicated(codes[starts]))
  if (!length(back)) return(invisible())
  at <- starts[back[1L]]
  after <- starts[back[1L] - 1L]
  more <- length(back) - 1L
  warning(sprintf(paste0("%s comes back at row %d, after %s: its rows are not consecutive, so ",
                         "they make more than one set%s; sort the rows by id, or give ",
                         "group = \"id\""),
                  label(at), at, label(match(codes[after], codes)),
                  if (more) sprintf(" (%d more sets come back so)", more) else ""),
          call. = FALSE)
}

hr_bootstrap_sets <- function(data, id, x, y, date = NULL, periods = NULL, minpts = 10,
                              sizes = NULL, group = c("consecutive", "id"), ...) {
  if (!is.data.frame(data)) stop("'data' must be a data frame", call. = FALSE)
  if (nrow(data) == 0L) stop("'data' has no rows", call. = FALSE)
  # One column for two roles would put every location on the line north = east.
  roles <- list(id = id, x = x, y = y)
  named <- Filter(function(v) is.character(v) && length(v) == 1L, roles)
  twice <- names(named)[duplicated(unlist(named))]
  if (length(twice)) {
    first <- names(named)[match(named[[twice[1L]]], unlist(named))]
    stop(sprintf("'%s' and '%s' both name the column '%s'; give each its own column", first,
                 twice[1L], named[[twice[1L]]]), call. = FALSE)
  }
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
  minpts <- whole_in(minpts, "minpts", limits()$minpts[1L], capacity(),
                     "locations a set needs to be estimated")
  if (!is.character(group) || length(group) < 1L || !(group[1L] %in% c("consecutive", "id"))) {
    stop("'group' must be \"consecutive\" or \"id\"", call. = FALSE)
  }
  group <- group[1L]
  s <- do.call(check_settings, c(list(...), list(sizes = sizes)))

  # Whole-number ids are the sets' ids, as the program's files number their animals; other
  # ids are numbered in order of appearance and kept as the sets' names.
  numbered <- is.numeric(ids) && all(ids == round(ids)) && all(abs(ids) < .Machine$integer.max)
  if (numbered) {
    codes <- as.integer(ids)
    names_of <- rep(NA_character_, length(ids))
  } else {
    keys <- unique(as.character(ids))
    codes <- match(as.character(ids), keys)
    names_of <- as.character(ids)
  }
  label <- local({
    codes <- codes
    names_of <- names_of
    function(row) {
      if (numbered) sprintf("id %d", codes[row]) else sprintf("id %s", visible(names_of[row]))
    }
  })
  rows <- NULL
  if (group == "id") {
    # Every id's rows together, in their order, the ids in order of first appearance.
    rows <- order(match(codes, unique(codes)), seq_along(codes))
    codes <- codes[rows]
    names_of <- names_of[rows]
    xs <- xs[rows]
    ys <- ys[rows]
    if (!is.null(dates)) {
      dates <- dates[rows]
      parts <- lapply(parts, function(v) v[rows])
    }
  } else {
    warn_returns(codes, label)
  }
  r <- run_sets(codes, parts, xs, ys, periods, minpts, s, label, rows)

  first <- r$sets$first_row
  last <- first + r$sets$fixes - 1L
  sets <- data.frame(set = seq_along(first), id = codes[first], name = names_of[first],
                     stringsAsFactors = FALSE)
  if (!is.null(dates)) {
    sets$period <- if (is.null(periods)) NA_integer_ else periods[parts$month[first]]
    sets$first_date <- dates[first]
    sets$last_date <- dates[last]
  } else {
    sets$first_date <- rep(as.Date(NA), length(first))
    sets$last_date <- rep(as.Date(NA), length(first))
  }
  sets$fixes <- r$sets$fixes
  key <- function(set) sets[set, , drop = FALSE]

  steps <- cbind(key(r$steps$set), step_frame(r$steps, s$unit_value))
  fits <- cbind(key(r$fits$set), fit_frame(r$fits, r$time, s$unit_value)[-1L])
  skipped <- sets[!as.logical(r$sets$analysed), , drop = FALSE]
  for (nm in c("steps", "fits", "skipped")) {
    f <- get(nm)
    rownames(f) <- NULL
    assign(nm, f)
  }
  done <- as.logical(r$sets$analysed)
  warn_dropped(s$sizes, sets$fixes[done], set_labels(sets[done, , drop = FALSE]))
  if (nrow(skipped)) {
    message(sprintf("skipped (fewer than %d locations): %s", minpts,
                    paste(sprintf("%s with %d", set_labels(skipped), skipped$fixes),
                          collapse = "; ")))
  }
  structure(list(steps = steps, fits = fits, skipped = skipped, sets = sets,
                 seeds = r$seeds, seeds_start = r$seeds_start, seed_source = r$seed_source,
                 settings = c(settings_of(s, minpts), list(periods = periods))),
            class = "rangeboot")
}
