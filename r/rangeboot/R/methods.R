# Methods of the results of hr_bootstrap (one set: 'steps' and 'fit') and hr_bootstrap_sets
# (many: 'steps' and 'fits', each row keyed by its set's columns).

is_one_set <- function(x) !is.null(x[["fit"]])

key_names <- function(x) {
  if (is_one_set(x)) character(0) else setdiff(names(x$sets), "fixes")
}

# One row per estimated set: its key and its fit, which holds the area of all locations.
set_table <- function(x) if (is_one_set(x)) x$fit else x$fits

# The text as a terminal may be given it: line ends and tabs as \n, \r, \t, other control
# characters (C0, DEL, C1) as \xHH. A name from an export must not retitle or recolour the
# terminal it is printed on: print() of a data frame escapes them itself, cat(), message()
# and warning() do not.
visible <- function(text) {
  vapply(text, function(t) {
    if (is.na(t)) return(NA_character_)
    cp <- utf8ToInt(enc2utf8(t))
    if (anyNA(cp)) return(t)
    out <- vapply(cp, function(c) {
      if (c == 10L) "\\n" else if (c == 13L) "\\r" else if (c == 9L) "\\t"
      else if (c < 32L || (c >= 127L && c <= 159L)) sprintf("\\x%02X", c)
      else intToUtf8(c)
    }, "")
    paste(out, collapse = "")
  }, "", USE.NAMES = FALSE)
}

# "id 3" (or its name), with the dates of its first and last location where there are
# dates: how the messages and the notes name a set.
set_labels <- function(d) {
  who <- if (is.null(d$name)) character(0) else ifelse(is.na(d$name), d$id, visible(d$name))
  dated <- !is.null(d$first_date) & !is.na(d$first_date)
  paste0("id ", who,
         ifelse(dated, paste0(" ", format(d$first_date), " to ", format(d$last_date)), ""))
}

seeds_text <- function(x) {
  sprintf("seeds %d %d (%s), after the run %d %d", x$seeds_start[1L], x$seeds_start[2L],
          if (x$seed_source == "drawn") "drawn afresh" else "given", x$seeds[1L],
          x$seeds[2L])
}

# Sizes as the print shows them: all of a few, else the first three and the last.
sizes_list <- function(v) {
  if (length(v) > 6L) v <- c(v[1:3], "...", v[length(v)])
  paste(v, collapse = ", ")
}

# The schedule of sample sizes in the settings' words.
sizes_text <- function(s) {
  if (is.null(s$sizes)) return(sprintf("first size %d, step %d", s$initsz, s$incr))
  if (is.character(s$sizes)) {
    return(sprintf("%s sizes on a log scale from first size %d", sub("^log:", "", s$sizes),
                   s$initsz))
  }
  paste("sizes", sizes_list(sort(unique(s$sizes))))
}

unit_text <- function(unit) if (is.null(unit)) "" else sprintf(", areas in %s", unit)

# The table print shows: areas and the 95% sample size with `digits` decimals, as fixed
# text, so that a large area keeps its decimals and a small one shows no exponent.
shown <- function(t, cols, digits) {
  d <- t[cols]
  for (nm in intersect(cols, c("area_all", "index", "index_low", "index_high"))) {
    d[[nm]] <- ifelse(is.na(t[[nm]]), NA_character_, sprintf("%.*f", digits, t[[nm]]))
  }
  if ("n95" %in% cols) {
    d$n95 <- ifelse(is.na(t$n95), NA_character_, sprintf("%.1f", t$n95))
  }
  for (nm in intersect(cols, c("first_date", "last_date"))) d[[nm]] <- format(t[[nm]])
  d
}

print.rangeboot <- function(x, digits = 2, ...) {
  s <- x$settings
  if (is_one_set(x)) {
    # Under a schedule, the sizes the set drew (the last row is of all locations).
    at <- if (is.null(s$sizes)) {
      sprintf("%d, %d, ...", s$initsz, s$initsz + s$incr)
    } else {
      sizes_list(x$steps$sample_size[-nrow(x$steps)])
    }
    cat(sprintf("Home range bootstrap of %d locations: %d samples at sizes %s%sall%s\n",
                x$fixes, s$nboot, at, if (nzchar(at)) ", " else "", unit_text(s$unit)))
  } else {
    cat(sprintf("Home range bootstrap of %d sets (%d estimated, %d skipped with fewer than %d locations): %d samples per size%s%s\n",
                nrow(x$sets), nrow(x$fits), nrow(x$skipped), s$minpts, s$nboot,
                if (is.null(s$sizes)) "" else paste0(", ", sizes_text(s)), unit_text(s$unit)))
  }
  cat(seeds_text(x), "\n", sep = "")
  t <- set_table(x)
  keys <- setdiff(key_names(x), "set")
  if (!is_one_set(x) && all(is.na(t$first_date))) keys <- setdiff(keys, c("first_date", "last_date"))
  for (k in intersect(keys, c("name", "period"))) if (all(is.na(t[[k]]))) keys <- setdiff(keys, k)
  cols <- c(keys, "fixes", "area_all", "index", "index_low", "index_high", "n95", "status",
            "n95_above_fixes", "area_all_above_index")
  print(shown(t, cols, digits), row.names = FALSE, right = TRUE)
  # Each note is said for the sets it concerns.
  has <- !is.na(t$note)
  if (any(has)) {
    who <- if (is_one_set(x)) rep("the set", sum(has)) else set_labels(t[has, , drop = FALSE])
    cat(sprintf("note, %s: %s\n", who, t$note[has]), sep = "")
  }
  invisible(x)
}

summary.rangeboot <- function(object, ...) {
  structure(list(sets = set_table(object), skipped = object$skipped,
                 settings = object$settings, seeds = seeds_text(object)),
            class = "summary.rangeboot")
}

print.summary.rangeboot <- function(x, ...) {
  s <- x$settings
  cat(sprintf("Home range bootstrap: %d samples per sample size, %s%s,\n",
              s$nboot, sizes_text(s), unit_text(s$unit)))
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
  d <- if (what == "steps") x$steps else set_table(x)
  if (!is.null(row.names)) rownames(d) <- row.names
  d
}

# The axis label of the areas, with their unit where it is known.
area_label <- function(unit) {
  if (is.null(unit) || is.na(unit)) return("home range area")
  paste0("home range area (", c(ha = "hectares", km2 = "square kilometres",
                                m2 = "square metres")[[unit]], ")")
}

# "The fitted curve misses the means", with the model that fits them better, as rangeplot
# writes it; none where the fits do not say so.
misses_words <- function(fit) {
  if (is.null(fit$misses_means) || !isTRUE(fit$misses_means)) return(character(0))
  hyp <- !is.na(fit$fixes_hyp_aicc) &&
    (is.na(fit$fixes_pow_aicc) || fit$fixes_hyp_aicc <= fit$fixes_pow_aicc)
  better <- if (hyp) fit$fixes_hyp_aicc else fit$fixes_pow_aicc
  out <- "The fitted curve misses the means"
  if (is.na(better)) return(out)
  out <- sprintf("%s: the %s fits them better", out, if (hyp) "hyperbola" else "power law")
  if (!is.na(fit$fixes_exp_aicc)) {
    out <- sprintf("%s (AICc lower by %.1f)", out, fit$fixes_exp_aicc - better)
  }
  out
}

# The verdicts on tracking time in words, as rangeplot writes them on its panels: the
# index's where there is a 95% sample size, then whether the fitted curve misses the means.
verdict_words <- function(fit) c(index_verdict_words(fit), misses_words(fit))

index_verdict_words <- function(fit) {
  out <- character(0)
  if (is.na(fit$index) || is.na(fit$n95)) return(out)
  if (!is.na(fit$n95_above_fixes)) {
    out <- c(out, if (fit$n95_above_fixes) {
      sprintf("More fixes needed: 95%% of the index at %.1f fixes, above the %d taken",
              fit$n95, fit$fixes)
    } else {
      sprintf("Enough fixes: 95%% of the index at %.1f of %d fixes", fit$n95, fit$fixes)
    })
  }
  if (!is.na(fit$area_all_above_index)) {
    out <- c(out, if (fit$area_all_above_index) {
      sprintf("Not levelled off: area of all fixes %.2f, above the index's interval (upper limit %.2f)",
              fit$area_all, fit$index_high)
    } else {
      sprintf("Levelled off: area of all fixes %.2f, within the index's interval", fit$area_all)
    })
  }
  out
}

# A panel's title: the set's name (or its id) and the dates of its first and last location.
panel_title <- function(d) {
  who <- if (is.null(d$name) || is.na(d$name)) paste("id", d$id) else d$name
  if (is.null(d$first_date) || is.na(d$first_date)) return(who)
  paste0(who, ", ", format(d$first_date), " to ", format(d$last_date))
}

# One panel: the mean areas with both intervals, the fitted curve, the index with its
# interval and the sample size at 95% of the index. The legend stands above the plot and the
# verdicts below it, clear of the data; the curve goes on, dashed, past the largest sample
# size, to the 95% sample size or a little past the fixes, whichever is larger.
plot_set <- function(steps, fit, main, unit, ...) {
  n <- steps$sample_size
  fitted <- !is.na(fit$index)
  last <- max(n)
  reach <- if (fitted) max(1.1 * last, if (!is.na(fit$n95)) fit$n95 else 0) else last
  words <- verdict_words(fit)
  old <- graphics::par(mar = c(5.1 + 1.1 * length(words), 4.1, 6.6, 1.6))
  on.exit(graphics::par(old))
  top <- max(steps$x_high, steps$y_high, if (fitted) fit$index_high, na.rm = TRUE)
  bottom <- min(0, steps$x_low, steps$y_low, na.rm = TRUE)
  plot(n, steps$estimate, type = "n", xlim = c(0, reach), ylim = c(bottom, top),
       xlab = "sample size (locations)", ylab = area_label(unit), main = "", ...)
  graphics::title(main = main, line = 5)
  polygon(c(n, rev(n)), c(steps$y_low, rev(steps$y_high)),
          col = adjustcolor("steelblue", 0.2), border = NA)
  lines(n, steps$x_low, lty = 2, col = "grey40")
  lines(n, steps$x_high, lty = 2, col = "grey40")
  lines(n, steps$estimate, type = "b", pch = 20, cex = 0.6)
  if (fitted) {
    grid <- seq(0, last, length.out = 200)
    lines(grid, fit$index * (1 - exp(-fit$b * grid)), col = "firebrick", lwd = 2)
    beyond <- seq(last, reach, length.out = 100)
    lines(beyond, fit$index * (1 - exp(-fit$b * beyond)), col = "firebrick", lwd = 2, lty = 2)
    abline(h = fit$index, col = "firebrick", lty = 1)
    abline(h = c(fit$index_low, fit$index_high), col = "firebrick", lty = 3)
    if (!is.na(fit$n95)) {
      segments(fit$n95, bottom, fit$n95, fit$area_at_n95, col = "darkgreen", lty = 4)
      points(fit$n95, fit$area_at_n95, pch = 4, col = "darkgreen")
    }
  }
  legend("bottom", inset = c(0, 1.01), xpd = NA, bty = "n", cex = 0.75, ncol = 3,
         legend = c("mean area", "normal interval", "percentile interval",
                    if (fitted) c("fitted curve", "index and interval"),
                    if (fitted && !is.na(fit$n95)) "95% of the index"),
         col = c("black", "grey40", adjustcolor("steelblue", 0.4),
                 if (fitted) c("firebrick", "firebrick"),
                 if (fitted && !is.na(fit$n95)) "darkgreen"),
         lty = c(1, 2, NA, if (fitted) c(1, 3), if (fitted && !is.na(fit$n95)) 4),
         pch = c(20, NA, 15, if (fitted) c(NA, NA), if (fitted && !is.na(fit$n95)) 4))
  warns <- grepl("^(More|Not|The fitted)", words)
  for (k in seq_along(words)) {
    mtext(words[k], side = 1, line = 3.6 + 1.1 * k, adj = 0, cex = 0.8,
          col = if (warns[k]) "firebrick" else "darkgreen")
  }
}

plot.rangeboot <- function(x, which = NULL, ask = NULL, ...) {
  unit <- x$settings$unit
  if (is_one_set(x)) {
    plot_set(x$steps, x$fit, main = sprintf("%d fixes", x$fixes), unit = unit, ...)
    return(invisible(x))
  }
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
    fit <- x$fits[i, , drop = FALSE]
    steps <- x$steps[x$steps$set == fit$set, , drop = FALSE]
    title <- panel_title(fit)
    if (nrow(steps) == 0L) {
      plot.new()
      mtext(paste(title, "- no results:", fit$note))
      next
    }
    plot_set(steps, fit, main = title, unit = unit, ...)
  }
  invisible(x)
}
