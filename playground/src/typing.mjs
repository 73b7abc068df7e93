// Where Enter puts the next line. In this language column 1 decides what a
// line is (a label, or a statement), so the editor never carries an
// indentation along: the next line starts at column 1, or at the first tab
// stop under a line whose text is indented. A line of blanks alone is
// emptied, so that the line after it starts at column 1 again.

// before: the text of the line up to the cursor. Returns how many of its
// characters stay, and what the new line starts with.
export function lineBreak(before) {
  if (/^[ \t]*$/.test(before)) return {keep: 0, indent: ''};
  return {keep: before.length, indent: /^[ \t]/.test(before) ? '\t' : ''};
}
