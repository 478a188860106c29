# The area of consecutive days: for every set with dates and every window length w from 1
# to the calendar days tracked, the convex-polygon areas of all windows of w consecutive
# days, and the three curve models and the verdict on tracking time. The computation is the
# program's own (its --days table and the days_ columns of its fits table).

# The days_ columns of the fits, in the program's order.
days_model_columns <- paste0("days_", c("exp_a", "exp_a_low", "exp_a_high", "exp_b", "exp_n95",
                                        "exp_aicc", "hyp_a", "hyp_a_low", "hyp_a_high", "hyp_k",
                                        "hyp_n95", "hyp_aicc", "pow_c", "pow_z", "pow_aicc"))

# The fits' columns of tracking time (the program's fits table after its unit): the models
# of the bootstrap's curve (fixes_) and of the consecutive-days curve (days_), the best of
# each, whether the fitted curve misses the means, the days and the verdict.
time_frame <- function(f) {
  models <- f$time_models
  names(models) <- c(sub("^days_", "fixes_", days_model_columns), days_model_columns)
  d <- as.data.frame(models)
  blank <- function(v) ifelse(nzchar(v), v, NA_character_)
  d$fixes_best <- blank(f$fixes_best)
  d$days_best <- blank(f$days_best)
  d$misses_means <- f$misses_means
  d$days_with_fixes <- f$days_with_fixes
  d$span_days <- f$span_days
  d$time_verdict <- blank(f$time_verdict)
  d[c(sub("^days_", "fixes_", days_model_columns), "fixes_best", days_model_columns,
      "days_best", "misses_means", "days_with_fixes", "span_days", "time_verdict")]
}

calendar_date <- function(year, month, day) {
  out <- rep(as.Date(NA), length(year))
  ok <- !is.na(year)
  out[ok] <- as.Date(sprintf("%04d-%02d-%02d", year[ok], month[ok], day[ok]))
  out
}

hr_days <- function(data, id, x, y, date, periods = NULL, unit = NULL) {
  if (!is.data.frame(data)) stop("'data' must be a data frame", call. = FALSE)
  if (nrow(data) == 0L) stop("'data' has no rows", call. = FALSE)
  if (missing(date) || is.null(date)) {
    stop("'date' is needed: the curve counts calendar days", call. = FALSE)
  }
  ids <- column_of(data, id, "id")
  if (!is.atomic(ids)) stop("'id' must be a vector of animal identifiers", call. = FALSE)
  if (anyNA(ids)) stop(sprintf("'id' is missing at row %d", which(is.na(ids))[1L]), call. = FALSE)
  xs <- check_coordinate(column_of(data, x, "x"), "x")
  ys <- check_coordinate(column_of(data, y, "y"), "y")
  parts <- date_parts(column_of(data, date, "date"))
  periods <- check_periods(periods)
  unit <- check_settings(unit = unit)$unit_value

  numbered <- is.numeric(ids) && all(ids == round(ids)) && all(abs(ids) < .Machine$integer.max)
  if (numbered) {
    codes <- as.integer(ids)
    names_of <- rep(NA_character_, length(ids))
  } else {
    codes <- match(as.character(ids), unique(as.character(ids)))
    names_of <- as.character(ids)
  }
  r <- tryCatch(
    .Call(rb_days, codes, parts$month, parts$day, parts$year, ys, xs,
          if (is.null(periods)) integer(0) else periods, if (is.na(unit)) "" else unit),
    error = function(e) stop(conditionMessage(e), call. = FALSE))
  s <- r$sets
  first <- s$first_row
  sets <- data.frame(set = s$set, id = codes[first], name = names_of[first],
                     first_date = calendar_date(s$first_year, s$first_month, s$first_day),
                     last_date = calendar_date(s$last_year, s$last_month, s$last_day),
                     fixes = s$fixes, days_with_fixes = s$days_with_fixes,
                     span_days = s$span_days, stringsAsFactors = FALSE)
  days <- cbind(sets[r$rows$set, setdiff(names(sets), "fixes"), drop = FALSE],
                data.frame(w = r$rows$w, windows = r$rows$windows, mean = r$rows$mean,
                           sd = r$rows$sd, min = r$rows$min, max = r$rows$max,
                           unit = rep(unit, length(r$rows$w)), stringsAsFactors = FALSE))
  rownames(days) <- NULL
  fits <- sets
  for (k in seq_along(days_model_columns)) fits[[days_model_columns[k]]] <- s$models[[k]]
  fits$days_best <- ifelse(nzchar(s$best), s$best, NA_character_)
  fits$time_verdict <- ifelse(nzchar(s$time_verdict), s$time_verdict, NA_character_)
  fits$unit <- rep(unit, nrow(fits))
  fits$note <- ifelse(nzchar(s$notes), s$notes, NA_character_)
  structure(list(days = days, fits = fits), class = "rangeboot_days")
}

print.rangeboot_days <- function(x, ...) {
  f <- x$fits
  cat(sprintf("Consecutive days of %d set%s\n", nrow(f), if (nrow(f) == 1L) "" else "s"))
  for (i in seq_len(nrow(f))) {
    who <- if (is.na(f$name[i])) f$id[i] else f$name[i]
    what <- if (is.na(f$span_days[i])) {
      "no calendar dates"
    } else {
      sprintf("%s to %s, %d days, %d with fixes: %s", format(f$first_date[i]),
              format(f$last_date[i]), f$span_days[i], f$days_with_fixes[i],
              if (is.na(f$time_verdict[i])) "no verdict" else f$time_verdict[i])
    }
    cat(sprintf("  id %s  %s\n", who, what))
  }
  invisible(x)
}
