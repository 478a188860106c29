# Argument checks. The limits are the engine's own table (limits(), from run/limits.hpp):
# those the program's settings menu accepts, so that every setting used here could also be
# entered there (and saved in its defaults file).

whole_in <- function(value, name, lo, hi, what = NULL) {
  ok <- is.numeric(value) && length(value) == 1L && !is.na(value) && is.finite(value) &&
    value == round(value) && value >= lo && value <= hi
  if (!ok) {
    stop(sprintf("'%s' must be a whole number from %s to %s%s", name, format(lo),
                 format(hi), if (is.null(what)) "" else paste0(" (", what, ")")),
         call. = FALSE)
  }
  as.integer(value)
}

check_settings <- function(nboot = 1000, initsz = 3, incr = 1, crit = 2, maxit = 100,
                           start = NULL, seeds = NULL, threads = 0, unit = NULL,
                           sizes = NULL, draw = "urand",
                           repeat_move = c("smallest", "0.01")) {
  lim <- limits()
  s <- list(
    nboot = whole_in(nboot, "nboot", lim$nboot[1L], lim$nboot[2L],
                     "bootstrap samples per sample size"),
    initsz = whole_in(initsz, "initsz", lim$initsz[1L], lim$initsz[2L], "the first sample size"),
    incr = whole_in(incr, "incr", lim$incr[1L], lim$incr[2L], "the step between sample sizes"),
    maxit = whole_in(maxit, "maxit", lim$maxit[1L], lim$maxit[2L], "regression iterations"),
    threads = useful_threads(whole_in(threads, "threads", 0, lim$threads[2L], "0 takes every core"))
  )
  # From crit_below on the program's settings page and defaults file could not show the value.
  if (!(is.numeric(crit) && length(crit) == 1L && is.finite(crit) && crit > 0 &&
        crit < lim$crit_below)) {
    stop(sprintf("'crit' must be a number above 0 and below %s", format(lim$crit_below)),
         call. = FALSE)
  }
  s$crit <- as.double(crit)
  if (!is.null(start)) {
    if (!(is.numeric(start) && length(start) == 2L && all(is.finite(start)))) {
      stop("'start' must be NULL or two finite numbers, the start values of A and B",
           call. = FALSE)
    }
    start <- as.double(start)
  }
  s$start <- start
  if (!is.null(seeds)) {
    if (!(is.numeric(seeds) && length(seeds) == 2L && all(is.finite(seeds)) &&
          all(seeds == round(seeds)) && all(seeds >= lim$seeds[1L] & seeds <= lim$seeds[2L]))) {
      stop(sprintf("'seeds' must be NULL or two whole numbers from %d to %d", lim$seeds[1L],
                   lim$seeds[2L]), call. = FALSE)
    }
    seeds <- as.integer(seeds)
  }
  s$seeds <- seeds
  s["sizes"] <- list(check_sizes(sizes))
  if (!(is.character(draw) && length(draw) == 1L && !is.na(draw) &&
        draw %in% c("urand", "streams"))) {
    stop("'draw' must be \"urand\" or \"streams\"", call. = FALSE)
  }
  s$draw <- draw
  s["unit"] <- list(check_unit(unit))
  s$unit_value <- if (is.null(s$unit)) NA_character_ else s$unit
  s$repeat_move <- check_repeat_move(repeat_move)
  s
}

# How a location that repeats one before it in its set is moved: "smallest" (the next
# double east: areas are those of the positions) or "0.01" (east by 0.01 coordinate units,
# as earlier versions did).
check_repeat_move <- function(repeat_move) {
  choices <- c("smallest", "0.01")
  if (identical(repeat_move, choices)) return(choices[1L])
  if (!(is.character(repeat_move) && length(repeat_move) == 1L && !is.na(repeat_move) &&
        repeat_move %in% choices)) {
    stop(sprintf("'repeat_move' must be \"smallest\" or \"0.01\", not %s",
                 paste(deparse(repeat_move), collapse = " ")), call. = FALSE)
  }
  repeat_move
}

# The sample sizes, as the command line's --sizes takes them: NULL for every incr-th size
# from initsz, "log:M" for M sizes spaced evenly on a log scale from initsz to a set's
# locations - 1, or the sizes themselves (any order; a set draws those below its locations).
check_sizes <- function(sizes) {
  if (is.null(sizes)) return(NULL)
  lim <- limits()
  cap <- lim$sizes[2L]
  low <- lim$sizes[1L]
  shown <- paste(deparse(sizes), collapse = " ")
  if (is.character(sizes)) {
    m <- if (length(sizes) == 1L && !is.na(sizes)) {
      regmatches(sizes, regexec("^log:([0-9]+)$", sizes))[[1L]]
    } else character(0)
    count <- if (length(m)) as.numeric(m[2L]) else NA
    if (is.na(count) || count < lim$log_sizes[1L] || count > lim$log_sizes[2L]) {
      stop(sprintf(paste0("'sizes' must be NULL, \"log:M\" with M a whole number from %d to %d, ",
                          "or whole numbers from %d to %d, not %s"), lim$log_sizes[1L],
                   lim$log_sizes[2L], low, cap, shown),
           call. = FALSE)
    }
    return(paste0("log:", format(count, scientific = FALSE)))
  }
  if (!is.numeric(sizes) || !length(sizes)) {
    stop(sprintf(paste0("'sizes' must be NULL, \"log:M\" or whole numbers from %d to %d ",
                        "(the sample sizes), not %s"), low, cap, shown), call. = FALSE)
  }
  bad <- which(!(is.finite(sizes) & sizes == round(sizes) & sizes >= low & sizes <= cap))
  if (length(bad)) {
    stop(sprintf("'sizes' must be whole numbers from %d to %d (the sample sizes): element %d is %s",
                 low, cap, bad[1L], format(sizes[bad[1L]])), call. = FALSE)
  }
  as.integer(sizes)
}

# The units the program's files can state for their areas.
area_units <- c("ha", "km2", "m2")

check_unit <- function(unit) {
  if (is.null(unit)) return(NULL)
  if (!(is.character(unit) && length(unit) == 1L && !is.na(unit) && unit %in% area_units)) {
    stop(sprintf("'unit' must be NULL or one of %s, not %s",
                 paste0("\"", area_units, "\"", collapse = ", "),
                 paste(deparse(unit), collapse = " ")), call. = FALSE)
  }
  unit
}

# A coordinate vector: numeric and finite everywhere, the first bad row named.
check_coordinate <- function(v, name) {
  if (!is.numeric(v)) {
    stop(sprintf("'%s' must be numeric, not %s", name, class(v)[1L]), call. = FALSE)
  }
  bad <- which(!is.finite(v))
  if (length(bad)) {
    stop(sprintf("'%s' must be finite: row %d is %s%s", name, bad[1L], format(v[bad[1L]]),
                 if (length(bad) > 1L) sprintf(" (and %d more rows)", length(bad) - 1L)
                 else ""),
         call. = FALSE)
  }
  as.double(v)
}

check_periods <- function(periods) {
  if (is.null(periods)) return(NULL)
  lim <- limits()$periods
  if (!(is.numeric(periods) && length(periods) == 12L && all(is.finite(periods)) &&
        all(periods == round(periods)) && all(periods >= lim[1L] & periods <= lim[2L]))) {
    stop(sprintf(paste0("'periods' must be NULL or 12 whole numbers from %d to %d, the period ",
                        "of each month from January"), lim[1L], lim[2L]), call. = FALSE)
  }
  as.integer(periods)
}

# A column of 'data' named by a single string, or a vector of one value per row.
column_of <- function(data, arg, name) {
  if (is.character(arg) && length(arg) == 1L) {
    if (!arg %in% names(data)) {
      stop(sprintf("'data' has no column '%s' (given as '%s')", arg, name), call. = FALSE)
    }
    return(data[[arg]])
  }
  if (NROW(arg) != nrow(data) || !is.null(dim(arg))) {
    stop(sprintf("'%s' must name a column of 'data' or hold one value per row (%d), not %d",
                 name, nrow(data), NROW(arg)), call. = FALSE)
  }
  arg
}

# Month, day and year of each date; a missing date is refused with its row.
date_parts <- function(date) {
  if (!(inherits(date, "Date") || inherits(date, "POSIXt"))) {
    stop("'date' must be a Date or date-time column, not ", class(date)[1L], call. = FALSE)
  }
  bad <- which(is.na(date))
  if (length(bad)) stop(sprintf("'date' is missing at row %d", bad[1L]), call. = FALSE)
  # as.Date(Inf) is a Date that no calendar holds: its month and day would be NA.
  bad <- which(!is.finite(unclass(date)))
  if (length(bad)) {
    stop(sprintf("'date' must be a calendar date: row %d is %s", bad[1L],
                 format(unclass(date)[bad[1L]])), call. = FALSE)
  }
  lt <- as.POSIXlt(date)
  list(month = as.integer(lt$mon + 1L), day = as.integer(lt$mday),
       year = as.integer(lt$year + 1900L))
}

# Threads beyond the engine's cap (the processors, or 16 on a smaller machine) add no speed,
# only the workspace each holds: the engine starts no more, and says so here.
useful_threads <- function(n) {
  cap <- .Call(rb_thread_cap)
  if (n > cap) {
    warning(sprintf("threads = %d: threads beyond the processors add no speed, only memory; %d are used",
                    n, cap), call. = FALSE)
  }
  n
}
