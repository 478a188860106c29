# Readers of the two files rangeboot writes, by their column layouts.

# Output-file rows: ID 1-2, period 4-22, locations 24-26, sample size 28-30, then estimate,
# standard error, normal and percentile intervals in ten columns each.
read_output <- function(path) {
  l <- readLines(path)
  num <- function(a) as.numeric(substr(l, a, a + 9L))
  data.frame(id = as.integer(substr(l, 1, 2)), pertxt = substr(l, 4, 22),
             n = as.integer(substr(l, 24, 26)), sample_size = as.integer(substr(l, 28, 30)),
             estimate = num(31), std_err = num(41), x_low = num(51), x_high = num(61),
             y_low = num(71), y_high = num(81), stringsAsFactors = FALSE)
}

# The report's sets in order: the ID of each, and for an estimated one the figures of its
# fit (NA where the report prints asterisks) and its notes.
read_report <- function(path) {
  l <- readLines(path)
  starts <- grep("^1ESTIMATION OF HOME RANGE AREA WITH BOOTSTRAPPING", l)
  ends <- c(starts[-1L] - 1L, length(l))
  value <- function(b, pattern) {
    hit <- grep(pattern, b, value = TRUE)
    if (!length(hit)) return(NA_real_)
    v <- trimws(sub(".*= *", "", hit[1L]))
    if (grepl("^\\*+$", v)) NA_real_ else as.numeric(v)
  }
  lapply(seq_along(starts), function(k) {
    b <- l[starts[k]:ends[k]]
    id <- as.integer(sub(".*ANIMAL ID: *", "", grep("ANIMAL ID:", b, value = TRUE)))
    index <- grep("^0HOME RANGE SIZE INDEX", b, value = TRUE)
    f <- if (length(index)) {
      v <- as.numeric(strsplit(trimws(sub("<= X <=", " ", substring(index, 23))), " +")[[1]])
      list(index = v[1], index_se = v[2], index_low = v[3], index_high = v[4],
           A = value(b, "^   A = "), B = value(b, "^   B = "),
           n95 = value(b, "SAMPLE SIZE +="), area95 = value(b, "HOME RANGE AREA ="))
    }
    list(id = id, table = any(grepl("<= X <=", b)), fit = f,
         notes = substring(grep("^0(TOO|THE|NO |DIVISION|B IS|POLY)", b, value = TRUE), 2))
  })
}

# A value as the files print it with d decimals: the same rounding of the same double.
printed <- function(x, d) {
  v <- rep(NA_real_, length(x))
  ok <- !is.na(x)
  v[ok] <- as.numeric(sprintf(paste0("%.", d, "f"), x[ok]))
  v
}

pertxt <- function(first, last) {
  f <- function(d) {
    lt <- as.POSIXlt(d)
    sprintf("%2d/%2d/%2d", lt$mon + 1L, lt$mday, lt$year %% 100L)
  }
  paste(f(first), "-", f(last))
}
