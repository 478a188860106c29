# Methods of the results of hr_bootstrap (one set: 'steps' and 'fit') and hr_bootstrap_sets
# (many: 'steps' and 'fits', each row keyed by its set's columns).

is_one_set <- function(x) !is.null(x[["fit"]])

key_names <- function(x) {
  if (is_one_set(x)) character(0) else setdiff(names(x$sets), "n")
}

# One row per estimated set: its key, locations, area of all locations and fit.
set_table <- function(x) {
  if (is_one_set(x)) {
    return(cbind(data.frame(n = x$n, area_all = x$steps$estimate[nrow(x$steps)]), x$fit))
  }
  keys <- key_names(x)
  f <- x$fits
  # The last step of a set is the one of all its locations.
  last <- tapply(seq_len(nrow(x$steps)), x$steps$set, max)
  area_all <- unname(x$steps$estimate[last[as.character(f$set)]])
  cbind(f[c(keys, "n")], area_all = area_all, f[setdiff(names(f), c(keys, "n"))])
}

seeds_text <- function(x) {
  sprintf("seeds %d %d (%s), after the run %d %d", x$seeds_start[1L], x$seeds_start[2L],
          if (x$seed_source == "clock") "from the clock" else "given", x$seeds[1L],
          x$seeds[2L])
}

print.rangeboot <- function(x, digits = 2, ...) {
  s <- x$settings
  if (is_one_set(x)) {
    cat(sprintf("Home range bootstrap of %d locations: %d samples at sizes %d, %d, ..., %s\n",
                x$n, s$nboot, s$initsz, s$initsz + s$incr, "all"))
  } else {
    cat(sprintf("Home range bootstrap of %d sets (%d estimated, %d skipped with fewer than %d locations): %d samples per size\n",
                nrow(x$sets), nrow(x$fits), nrow(x$skipped), s$minpts, s$nboot))
  }
  cat(seeds_text(x), "\n", sep = "")
  t <- set_table(x)
  show <- t[c(key_names(x), "n", "area_all", "index", "index_low", "index_high", "n95",
              "status")]
  print(show, digits = max(3L, digits + 3L), row.names = FALSE)
  notes <- t$note[!is.na(t$note)]
  if (length(notes)) cat(paste0("note: ", unique(notes), "\n"), sep = "")
  invisible(x)
}

summary.rangeboot <- function(object, ...) {
  structure(list(sets = set_table(object), skipped = object$skipped,
                 settings = object$settings, seeds = seeds_text(object)),
            class = "summary.rangeboot")
}

print.summary.rangeboot <- function(x, ...) {
  s <- x$settings
  cat(sprintf("Home range bootstrap: %d samples per sample size, first size %d, step %d,\n",
              s$nboot, s$initsz, s$incr))
  cat(sprintf("normal intervals at %g standard errors, at most %d regression iterations%s\n",
              s$crit, s$maxit,
              if (is.null(s$start)) "" else sprintf(", start A = %g, B = %g", s$start[1L],
                                                    s$start[2L])))
  cat(x$seeds, "\n\n", sep = "")
  print(x$sets, row.names = FALSE)
  if (!is.null(x$skipped) && nrow(x$skipped)) {
    cat(sprintf("\nskipped, fewer than %d locations:\n", s$minpts))
    print(x$skipped, row.names = FALSE)
  }
  invisible(x)
}

as.data.frame.rangeboot <- function(x, row.names = NULL, optional = FALSE,
                                    what = c("steps", "fits"), ...) {
  what <- match.arg(what)
  d <- if (what == "steps") x$steps else if (is_one_set(x)) x$fit else x$fits
  if (!is.null(row.names)) rownames(d) <- row.names
  d
}

# One panel: the mean areas with both intervals, the fitted curve, the index with its
# interval and the sample size at 95% of the index.
plot_set <- function(steps, fit, main, ...) {
  n <- steps$sample_size
  fitted <- !is.na(fit$index)
  top <- max(steps$x_high, steps$y_high, if (fitted) fit$index_high, na.rm = TRUE)
  bottom <- min(0, steps$x_low, steps$y_low, na.rm = TRUE)
  plot(n, steps$estimate, type = "n", xlim = c(0, max(n)), ylim = c(bottom, top),
       xlab = "sample size (locations)", ylab = "home range area", main = main, ...)
  polygon(c(n, rev(n)), c(steps$y_low, rev(steps$y_high)),
          col = adjustcolor("steelblue", 0.2), border = NA)
  lines(n, steps$x_low, lty = 2, col = "grey40")
  lines(n, steps$x_high, lty = 2, col = "grey40")
  lines(n, steps$estimate, type = "b", pch = 20, cex = 0.6)
  if (fitted) {
    grid <- seq(0, max(n), length.out = 200)
    lines(grid, fit$index * (1 - exp(-fit$b * grid)), col = "firebrick", lwd = 2)
    abline(h = fit$index, col = "firebrick", lty = 1)
    abline(h = c(fit$index_low, fit$index_high), col = "firebrick", lty = 3)
    if (!is.na(fit$n95)) {
      segments(fit$n95, bottom, fit$n95, fit$area_at_n95, col = "darkgreen", lty = 4)
      points(fit$n95, fit$area_at_n95, pch = 4, col = "darkgreen")
    }
  }
  legend("bottomright", bty = "n", cex = 0.8,
         legend = c("mean area", "normal interval", "percentile interval",
                    if (fitted) c("fitted curve", "index and interval"),
                    if (fitted && !is.na(fit$n95)) "95% of the index"),
         col = c("black", "grey40", adjustcolor("steelblue", 0.4),
                 if (fitted) c("firebrick", "firebrick"),
                 if (fitted && !is.na(fit$n95)) "darkgreen"),
         lty = c(1, 2, NA, if (fitted) c(1, 3), if (fitted && !is.na(fit$n95)) 4),
         pch = c(20, NA, 15, if (fitted) c(NA, NA), if (fitted && !is.na(fit$n95)) 4))
}

plot.rangeboot <- function(x, which = NULL, ask = NULL, ...) {
  if (is_one_set(x)) {
    plot_set(x$steps, x$fit, main = sprintf("%d locations", x$n), ...)
    return(invisible(x))
  }
  keys <- key_names(x)
  if (is.null(which)) which <- seq_len(nrow(x$fits))
  if (!is.numeric(which) || any(!which %in% seq_len(nrow(x$fits)))) {
    stop(sprintf("'which' must pick rows of the fits, 1 to %d", nrow(x$fits)), call. = FALSE)
  }
  if (is.null(ask)) ask <- length(which) > 1L && dev.interactive()
  if (ask) {
    old <- devAskNewPage(TRUE)
    on.exit(devAskNewPage(old))
  }
  for (i in which) {
    key <- x$fits[i, keys, drop = FALSE]
    steps <- x$steps[x$steps$set == key$set, , drop = FALSE]
    title <- paste0("id ", key$id, if (!is.null(key$first_date))
      paste0(", ", format(key$first_date), " to ", format(key$last_date)))
    if (nrow(steps) == 0L) {
      plot.new()
      mtext(paste(title, "- no results:", x$fits$note[i]))
      next
    }
    plot_set(steps, x$fits[i, , drop = FALSE], main = title, ...)
  }
  invisible(x)
}
