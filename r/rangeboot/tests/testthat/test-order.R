# Sets as the rows give them: an animal whose rows come back after another's is named in a
# warning, group = "id" takes all rows of an animal together, and names from the data are
# printed escaped.

interleaved <- function() {
  a <- locations[locations$id == 1, ][1:40, ]
  b <- locations[locations$id == 2, ][1:40, ]
  list(rows = rbind(a, b)[order(c(seq_len(40), seq_len(40)), rep(1:2, each = 40)), ],
       sorted = rbind(a, b))
}

test_that("an animal that comes back is named with its row", {
  d <- interleaved()$rows
  d$id <- c("Ann", "Bo")[d$id]
  expect_warning(
    hr_bootstrap_sets(d, "id", "east", "north", nboot = 20, seeds = c(3, 4), minpts = 3),
    paste0("id Ann comes back at row 3, after id Bo: its rows are not consecutive, so they ",
           "make more than one set (77 more sets come back so); sort the rows by id, or give ",
           "group = \"id\""), fixed = TRUE)
})

test_that("group = \"id\" is the sorted rows", {
  d <- interleaved()
  grouped <- expect_silent(hr_bootstrap_sets(d$rows, "id", "east", "north", nboot = 30,
                                             seeds = c(5, 6), group = "id"))
  plain <- hr_bootstrap_sets(d$sorted, "id", "east", "north", nboot = 30, seeds = c(5, 6))
  expect_identical(grouped$fits, plain$fits)
  expect_identical(grouped$steps, plain$steps)
  expect_identical(grouped$sets$fixes, c(40L, 40L))
  expect_error(hr_bootstrap_sets(d$rows, "id", "east", "north", group = "ids"),
               "'group' must be \"consecutive\" or \"id\"", fixed = TRUE)
})

test_that("names with control characters reach the console escaped", {
  nm <- c("\033]0;owned\007", "Bo\rX", "Cy\u009b2J")
  d <- locations
  d$id <- nm[d$id]
  r <- hr_bootstrap_sets(d, "id", "east", "north", nboot = 20, seeds = c(1, 2))
  for (text in list(capture.output(print(r)), capture.output(print(summary(r))))) {
    cp <- utf8ToInt(paste(text, collapse = "\n"))
    expect_false(any((cp < 32L & cp != 10L) | (cp >= 127L & cp <= 159L)))
  }
  expect_identical(r$sets$name, nm)
  # The messages the package writes itself name the animal escaped too.
  d <- interleaved()$rows
  d$id <- nm[d$id]
  expect_warning(hr_bootstrap_sets(d, "id", "east", "north", nboot = 20, minpts = 3),
                 "id \\x1B]0;owned\\x07 comes back at row 3, after id Bo\\rX:", fixed = TRUE)
})

test_that("one column for two roles and dates no calendar holds are refused", {
  expect_error(hr_bootstrap_sets(locations, "id", "east", "east"),
               "'x' and 'y' both name the column 'east'; give each its own column", fixed = TRUE)
  expect_error(hr_bootstrap_sets(locations, "id", "id", "north"),
               "'id' and 'x' both name the column 'id'", fixed = TRUE)
  d <- locations
  d$date[5] <- as.Date(Inf)
  expect_error(hr_bootstrap_sets(d, "id", "east", "north", date = "date"),
               "'date' must be a calendar date: row 5 is Inf", fixed = TRUE)
})
