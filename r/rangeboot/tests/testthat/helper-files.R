# The program the package is checked against, and readers of the files it writes.

# The built rangeboot, named by RANGEBOOT_EXE (scripts/r-package sets it); the tests that
# compare with it are skipped without it.
program <- function() {
  exe <- Sys.getenv("RANGEBOOT_EXE")
  if (!nzchar(exe) || file.access(exe, 1L) != 0L) {
    skip("RANGEBOOT_EXE does not name the built rangeboot")
  }
  exe
}

# The example's location file and saved defaults: beside the program's build, in the
# checkout (RANGEBOOT_EXAMPLES, or the examples folder of the checkout the program is in).
examples_dir <- function() {
  d <- Sys.getenv("RANGEBOOT_EXAMPLES")
  if (!nzchar(d)) d <- file.path(dirname(dirname(program())), "examples")
  if (!file.exists(file.path(d, "locations.dat"))) skip(paste("no example files in", d))
  d
}

# The example's saved defaults changed away from the defaults: sets under 20 locations
# skipped, sizes 4, 6, 8, ..., 500 samples, by date with two months to a period, critical
# value 1.96.
bydate_settings <- function(path) {
  l <- readLines(file.path(examples_dir(), "defaults.def"))
  stopifnot(l[1] == " 10", l[2] == "  3  1", l[4] == "N", l[13] == "   2.0")
  l[1:3] <- c(" 20", "  4  2", "  500")
  l[13] <- "  1.96"
  l <- c(l[1:3], "Y", sprintf("%2d", rep(1:6, each = 2)), l[-(1:4)])
  writeLines(l, path)
  path
}

# A run of the program on a location file (the example's unless named) with the settings
# and further options given: the paths of its output file, report, tables and what it said
# on the error stream.
run_program <- function(settings, dir, input = file.path(examples_dir(), "locations.dat"),
                        extra = character(0)) {
  files <- file.path(dir, c(output = "output.txt", report = "report.txt",
                            entries = "entries.csv", fits = "fits.csv"))
  names(files) <- c("output", "report", "entries", "fits")
  status <- system2(program(), c("--settings", shQuote(settings), "--output",
                                 shQuote(files[["output"]]), "--report", shQuote(files[["report"]]),
                                 "--csv", shQuote(files[["entries"]]), "--fits",
                                 shQuote(files[["fits"]]), "--quiet", extra,
                                 shQuote(input)),
                    stdin = "", stdout = FALSE, stderr = file.path(dir, "stderr.txt"))
  if (status != 0L) stop(paste(readLines(file.path(dir, "stderr.txt")), collapse = "\n"))
  c(as.list(files), list(said = readLines(file.path(dir, "stderr.txt"))))
}

# A table as the program writes it: every field as its text.
read_table <- function(path) {
  read.csv(path, colClasses = "character", na.strings = character(0))
}

# Output-file rows: ID 1-2, period 4-22, locations 24-26, sample size 28-30, then estimate,
# standard error, normal and percentile intervals in ten columns each.
read_output <- function(path) {
  l <- readLines(path)
  num <- function(a) as.numeric(substr(l, a, a + 9L))
  data.frame(id = as.integer(substr(l, 1, 2)), pertxt = substr(l, 4, 22),
             fixes = as.integer(substr(l, 24, 26)), sample_size = as.integer(substr(l, 28, 30)),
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

# A field of the program's tables against the package's value, exactly: the tables write
# each double with 17 significant digits, which R's reader takes back exactly.
same_field <- function(text, value) {
  if (inherits(value, "Date")) {
    lt <- as.POSIXlt(value)
    two <- nchar(text) == 8L  # a year the program read with two digits is written so
    return(text == ifelse(two, sprintf("%02d-%02d-%02d", lt$year %% 100L, lt$mon + 1L, lt$mday),
                          format(value)))
  }
  if (is.logical(value)) return(text == ifelse(is.na(value), "", tolower(value)))
  if (is.character(value)) return(text == ifelse(is.na(value), "", value))
  num <- suppressWarnings(as.numeric(text))
  ifelse(is.na(value), text == "", !is.na(num) & num == value)
}

# Every column of the program's table has the package's column of the same name, equal in
# every row; but for the location file's name, which the package, reading a data frame,
# does not have.
expect_same_table <- function(rows, frame, what) {
  expect_equal(nrow(rows), nrow(frame), label = what)
  rows$file <- NULL
  missing <- setdiff(names(rows), names(frame))
  expect_length(missing, 0)
  for (col in names(rows)) {
    ok <- same_field(rows[[col]], frame[[col]])
    expect_true(all(ok), label = sprintf("%s column %s (first difference at row %d)", what, col,
                                          which(!ok)[1L]))
  }
}

# The columns of a fits table that a set without dates cannot fill: its consecutive days.
without_days <- function(cols) {
  cols[!(startsWith(cols, "days_") | cols %in% c("span_days", "time_verdict"))]
}

# Locations as the example's saved defaults read them: ID 1-2, month 4-5, day 7-8, year
# 10-11, north 13-19 and east 21-26 with two implied decimals.
write_locations <- function(d, path) {
  lt <- as.POSIXlt(d$date)
  writeLines(sprintf("%2d %2d %2d %2d %7d %6d", d$id, lt$mon + 1L, lt$mday, lt$year %% 100L,
                     round(d$north * 100), round(d$east * 100)), path)
  path
}

# The example's saved defaults with 50 samples per sample size, to keep the runs cheap.
cheap_settings <- function(path) {
  l <- readLines(file.path(examples_dir(), "defaults.def"))
  stopifnot(l[3] == " 1000")
  l[3] <- "   50"
  writeLines(l, path)
  path
}
