# Ctrl-C in a long run: a separate R process is interrupted as a user at the console would
# interrupt it, while its bootstrap runs (one large set, or many small sets side by side), and
# must end the run as an R interrupt and be able to run again.

runs <- list(
  "one set" = "hr_bootstrap(big$east, big$north, nboot = 2000, seeds = c(1, 2), threads = 2)",
  # 400 sets of 120 fixes, a set to a thread: seconds of work.
  "many small sets side by side" = paste(
    "hr_bootstrap_sets(data.frame(id = rep(1:400, each = 120), x = rep(big$east[1:120], 400),",
    "y = rep(big$north[1:120], 400)), 'id', 'x', 'y', nboot = 2000, seeds = c(1, 2),",
    "threads = 4, draw = 'streams')"))

for (run in names(runs)) {
  test_that(paste0("an interrupt stops a long run (", run, ") between sample sizes, and the ",
                   "session goes on"), {
    skip_on_os("windows")
    dir <- tempfile("interrupt")
    dir.create(dir)
    on.exit(unlink(dir, recursive = TRUE), add = TRUE)
    tasks <- function(pid) length(list.files(sprintf("/proc/%s/task", pid)))
    skip_if(tasks("self") == 0L, "needs /proc/<pid>/task")
    pid_file <- file.path(dir, "pid")
    out_file <- file.path(dir, "out")
    script <- file.path(dir, "run.R")
    # The child says its id and its threads before the run; the bootstrap's threads exist only
    # while it runs, so once there are more, the run is in the engine. A run of this size
    # takes far longer than the parent takes to answer.
    writeLines(c(
      "library(rangeboot)",
      "one <- locations[locations$id == 1, ]",
      "big <- do.call(rbind, lapply(0:6, function(k) transform(one, east = east + 30 * k)))[1:500, ]",
      "threads <- length(list.files('/proc/self/task'))",
      sprintf("writeLines(as.character(c(Sys.getpid(), threads)), %s)", deparse(pid_file)),
      paste0("r <- tryCatch(", runs[[run]], ", interrupt = function(e) NULL)"),
      "cat(if (is.null(r)) 'interrupted' else 'finished', '\\n')",
      "r2 <- hr_bootstrap(one$east, one$north, nboot = 50, seeds = c(1, 2))",
      "cat(r2$fit$status, '\\n')"), script)
    libs <- Sys.getenv("R_LIBS")
    Sys.setenv(R_LIBS = paste(.libPaths(), collapse = .Platform$path.sep))
    on.exit(Sys.setenv(R_LIBS = libs), add = TRUE)
    system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", script), stdout = out_file,
            stderr = out_file, wait = FALSE)
    said <- character(0)
    for (i in 1:6000) {
      if (file.exists(pid_file)) said <- readLines(pid_file)
      if (length(said) == 2L) break
      Sys.sleep(0.01)
    }
    if (length(said) != 2L) {
      fail(paste(c("the child did not start:", if (file.exists(out_file)) readLines(out_file)),
                 collapse = "\n"))
      return()
    }
    for (i in 1:6000) {
      if (tasks(said[1]) > as.integer(said[2])) break
      Sys.sleep(0.01)
    }
    tools::pskill(as.integer(said[1]), tools::SIGINT)
    out <- character(0)
    for (i in 1:12000) {
      # R ends the interrupted line with an empty one.
      if (file.exists(out_file)) out <- Filter(nzchar, trimws(readLines(out_file)))
      if (length(out) >= 2) break
      Sys.sleep(0.01)
    }
    expect_equal(out, c("interrupted", "converged"))
  })
}
