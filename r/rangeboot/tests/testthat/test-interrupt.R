# Ctrl-C in a long run: a separate R process is interrupted as a user at the console would
# interrupt it, and must end the run as an R interrupt and be able to run again.

test_that("an interrupt stops a long run between sample sizes, and the session goes on", {
  skip_on_os("windows")
  dir <- tempfile("interrupt")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  pid_file <- file.path(dir, "pid")
  out_file <- file.path(dir, "out")
  script <- file.path(dir, "run.R")
  writeLines(c(
    "library(rangeboot)",
    "one <- locations[locations$id == 1, ]",
    "big <- do.call(rbind, lapply(0:6, function(k) transform(one, east = east + 30 * k)))[1:500, ]",
    sprintf("writeLines(as.character(Sys.getpid()), %s)", deparse(pid_file)),
    "t0 <- Sys.time()",
    "r <- tryCatch(hr_bootstrap(big$east, big$north, nboot = 2000, seeds = c(1, 2), threads = 1),",
    "              interrupt = function(e) NULL)",
    "cat(if (is.null(r)) 'interrupted' else 'finished', '\\n')",
    "cat(as.numeric(Sys.time() - t0, units = 'secs') < 10, '\\n')",
    "r2 <- hr_bootstrap(one$east, one$north, nboot = 50, seeds = c(1, 2))",
    "cat(r2$fit$status, '\\n')"), script)
  libs <- Sys.getenv("R_LIBS")
  Sys.setenv(R_LIBS = paste(.libPaths(), collapse = .Platform$path.sep))
  on.exit(Sys.setenv(R_LIBS = libs), add = TRUE)
  system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", script), stdout = out_file,
          stderr = out_file, wait = FALSE)
  pid <- character(0)
  for (i in 1:400) {
    if (file.exists(pid_file)) pid <- readLines(pid_file)
    if (length(pid)) break
    Sys.sleep(0.05)
  }
  expect_length(pid, 1)
  Sys.sleep(1)
  tools::pskill(as.integer(pid), tools::SIGINT)
  out <- character(0)
  for (i in 1:1200) {
    # R ends the interrupted line with an empty one.
    if (file.exists(out_file)) out <- Filter(nzchar, trimws(readLines(out_file)))
    if (length(out) >= 3) break
    Sys.sleep(0.05)
  }
  expect_equal(out, c("interrupted", "TRUE", "converged"))
})
