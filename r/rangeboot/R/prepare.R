# GPS fixes prepared as rangeprep prepares them, by rangeprep's own code (compiled into the
# package): the rows go to it as the CSV text it reads, and come back in metres.

# A column as the CSV text rangeprep reads: numbers with 17 significant digits (which read
# back to the same double), date-times in UTC in ISO 8601, dates as ISO dates.
prep_text <- function(v) {
  if (inherits(v, "POSIXt")) {
    return(ifelse(is.na(v), "", format(v, "%Y-%m-%dT%H:%M:%SZ", tz = "UTC")))
  }
  if (inherits(v, "Date")) return(ifelse(is.na(v), "", format(v, "%Y-%m-%d")))
  if (is.numeric(v)) return(ifelse(is.na(v), "", sprintf("%.17g", as.double(v))))
  v <- as.character(v)
  v[is.na(v)] <- ""
  quote <- grepl("[,\"\r\n]", v)
  v[quote] <- paste0("\"", gsub("\"", "\"\"", v[quote], fixed = TRUE), "\"")
  v
}

# Whether longitude and latitude can be projected (the package was built with PROJ).
have_proj <- function() .Call(rb_have_proj)

hr_prepare <- function(data, id, time, x, y, lonlat = FALSE, utm_zone = NULL,
                       equal_area = FALSE, every = NULL, thin = NULL, unit = NULL) {
  if (!is.data.frame(data)) stop("'data' must be a data frame", call. = FALSE)
  cols <- list(column_of(data, id, "id"), column_of(data, time, "time"),
               column_of(data, x, "x"), column_of(data, y, "y"))
  text <- paste0(paste(c("id,time,x,y",
                         do.call(paste, c(lapply(cols, prep_text), sep = ","))),
                       collapse = "\n"), "\n")
  opts <- c("--id", "id", "--time", "time",
            if (isTRUE(lonlat)) c("--lon", "x", "--lat", "y") else c("--east", "x", "--north", "y"),
            if (!is.null(utm_zone)) c("--utm-zone", as.character(utm_zone)),
            if (isTRUE(equal_area)) "--equal-area",
            if (!is.null(every)) c("--every", as.character(every)),
            if (!is.null(thin)) c("--thin", format(thin, scientific = FALSE)),
            if (!is.null(unit)) c("--unit", as.character(unit)))
  r <- tryCatch(.Call(rb_prepare, text, opts),
                error = function(e) stop(conditionMessage(e), call. = FALSE))
  out <- data.frame(id = r$animal, name = r$names[r$animal],
                    date = as.Date(sprintf("%04d-%02d-%02d", r$year, r$month, r$day)),
                    east = r$east, north = r$north, stringsAsFactors = FALSE)
  summary <- strsplit(r$summary, "\n", fixed = TRUE)[[1]]
  summary <- summary[!grepl("^(wrote |rangeprep: data: |areas are in )", summary)]
  attr(out, "unit") <- r$unit
  projection <- r$projections
  names(projection) <- r$names
  attr(out, "projection") <- projection
  attr(out, "summary") <- summary
  said <- c(trimws(summary[startsWith(summary, "  left out ")]),
            sub("^rangeprep: warning: ", "", strsplit(r$warnings, "\n", fixed = TRUE)[[1]]))
  said <- said[nzchar(said)]
  if (length(said)) warning(paste(said, collapse = "; "), call. = FALSE)
  out
}
