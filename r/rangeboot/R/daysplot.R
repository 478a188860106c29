# plot() of hr_days: per set, the mean area of the windows of w consecutive days with the
# band from the smallest to the largest window, the three fitted models (the best solid) and
# the verdict on tracking time in words, as rangeplot draws its days panel.

# The verdict on tracking time in words, as rangeplot writes it; NA for none.
days_verdict_words <- function(verdict, exponent) {
  if (is.na(verdict)) return(NA_character_)
  m <- regmatches(verdict, regexec("^TRACKED LONG ENOUGH: 95% OF THE AREA IN ([0-9]+) DAYS OF ([0-9]+)$",
                                   verdict))[[1]]
  if (length(m) == 3L) {
    return(sprintf("Tracked long enough: 95%% of the area in %s of %s days", m[2], m[3]))
  }
  t <- paste0(substr(verdict, 1, 1), tolower(substring(verdict, 2)))
  if (startsWith(verdict, "NOT SETTLED") && !is.na(exponent)) {
    t <- sprintf("%s (exponent %.2f)", t, exponent)
  }
  t
}

# The fitted models of a fits row as functions of w, NULL for a model not fitted.
days_models <- function(fit) {
  ok <- function(...) all(!is.na(c(...)))
  list(exponential = if (ok(fit$days_exp_a, fit$days_exp_b)) {
         function(w) fit$days_exp_a * (1 - exp(-fit$days_exp_b * w))
       },
       hyperbola = if (ok(fit$days_hyp_a, fit$days_hyp_k)) {
         function(w) fit$days_hyp_a * w / (fit$days_hyp_k + w)
       },
       power = if (ok(fit$days_pow_c, fit$days_pow_z)) {
         function(w) fit$days_pow_c * w^fit$days_pow_z
       })
}

plot_days_set <- function(rows, fit, main, unit, ...) {
  w <- rows$w
  words <- days_verdict_words(fit$time_verdict, fit$days_pow_z)
  old <- graphics::par(mar = c(5.1 + 1.1 * !is.na(words), 4.1, 6.6, 1.6))
  on.exit(graphics::par(old))
  top <- max(rows$max, rows$mean, na.rm = TRUE)
  plot(w, rows$mean, type = "n", xlim = c(0, max(w)), ylim = c(0, top),
       xlab = "days tracked (w consecutive days)", ylab = area_label(unit), main = "", ...)
  graphics::title(main = main, line = 5)
  polygon(c(w, rev(w)), c(rows$min, rev(rows$max)), col = adjustcolor("steelblue", 0.2),
          border = NA)
  points(w, rows$mean, pch = 20, cex = 0.7)
  models <- days_models(fit)
  colours <- c(exponential = "firebrick", hyperbola = "purple4", power = "sienna4")
  words_of <- c(exponential = "exponential", hyperbola = "hyperbola", power = "power law")
  fitted <- names(models)[!vapply(models, is.null, logical(1))]
  best <- if (is.na(fit$days_best)) "" else fit$days_best
  grid <- seq(0, max(w), length.out = 200)
  for (m in fitted) {
    lines(grid, models[[m]](grid), col = colours[[m]], lwd = if (m == best) 2.5 else 1.5,
          lty = if (m == best) 1 else 2)
  }
  legend("bottom", inset = c(0, 1.01), xpd = NA, bty = "n", cex = 0.75, ncol = 3,
         legend = c("mean area", "range of windows",
                    paste0(words_of[fitted], ifelse(fitted == best, " (best)", ""))),
         col = c("black", adjustcolor("steelblue", 0.4), colours[fitted]),
         lty = c(NA, NA, ifelse(fitted == best, 1, 2)),
         lwd = c(NA, NA, ifelse(fitted == best, 2.5, 1.5)),
         pch = c(20, 15, rep(NA, length(fitted))))
  if (!is.na(words)) {
    mtext(words, side = 1, line = 4.7, adj = 0, cex = 0.8,
          col = if (startsWith(words, "Tracked long enough")) "darkgreen" else "firebrick")
  }
}

plot.rangeboot_days <- function(x, which = NULL, ask = NULL, ...) {
  f <- x$fits
  if (is.null(which)) which <- seq_len(nrow(f))
  if (!is.numeric(which) || any(!which %in% seq_len(nrow(f)))) {
    stop(sprintf("'which' must pick rows of the fits, 1 to %d", nrow(f)), call. = FALSE)
  }
  if (is.null(ask)) ask <- length(which) > 1L && dev.interactive()
  if (ask) {
    old <- devAskNewPage(TRUE)
    on.exit(devAskNewPage(old))
  }
  unit <- if (nrow(f) > 0L) f$unit[1] else NA
  for (i in which) {
    fit <- f[i, , drop = FALSE]
    rows <- x$days[x$days$set == fit$set, , drop = FALSE]
    title <- panel_title(fit)
    if (nrow(rows) == 0L) {
      plot.new()
      mtext(paste(title, "- no calendar dates"))
      next
    }
    plot_days_set(rows, fit, main = title, unit = unit, ...)
  }
  invisible(x)
}
