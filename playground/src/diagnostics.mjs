// The run's diagnostics and how it ended, as the module's report of the run
// tells them (src/analysis/report_json.h): each at the statement that
// raised it, with the body line and the opening line it concerns.

// The name among names of a file of the run: MS-DOS names are case-blind,
// with "\" or "/" between folders. Null for none.
export function fileNamed(printed, names) {
  let wanted = printed.replaceAll('\\', '/').toUpperCase();
  while (wanted.startsWith('./')) wanted = wanted.slice(2);
  return names.find((n) => n.toUpperCase() === wanted) ?? null;
}

// A place of the report as {file, line, shown}: file its path in the job
// ('' for none), shown its file's name as mxp printed it.
function placeOf(report, place) {
  if (!place) return {file: '', line: 0, shown: ''};
  const f = typeof place.file === 'number' ? report.files[place.file] : null;
  return {file: f?.path ?? '', line: place.line, shown: f ? f.name : String(place.file)};
}

const SEVERITY_WORD = {warning: 'Warning', error: 'Error  '};

function describe(report, d) {
  const raised = placeOf(report, d.raised);
  // Line 0 is no line: the file could not be read.
  const at = raised.shown && raised.line > 0 ? `${raised.shown}:${raised.line}` : '';
  let text = d.severity === 'fatal' ? `Fatal Error P${d.code}${at ? ` (${at})` : ''}: ${d.message}`
                                    : `${at ? at + ' ' : ''}${SEVERITY_WORD[d.severity]} P${d.code}: ${d.message}`;
  const body = placeOf(report, d.body);
  if (body.shown) text += ` (body line ${body.shown}:${body.line})`;
  const opened = placeOf(report, d.opened);
  if (opened.shown) text += ` (opened at ${opened.shown}:${opened.line})`;
  return text;
}

// The playground's bounds in words, from what it set: a bound's end is
// the playground's doing, not the source's fault.
function boundText(end, limits) {
  return end === 'line_bound'
      ? `Stopped after ${limits.maxLines.toLocaleString('en')} lines, the playground's limit.`
      : `The expansion reached the playground's ${limits.maxOutput / (1024 * 1024)} MB limit.`;
}

// The diagnostics mxp reported, in order: {file (its path in the job, ''
// for none), line, severity ("warning", "error", "fatal", or "bound" for
// where the playground stopped the run), code, message, text (as listed),
// marks: [{file, line}], outputLine (its line in the expansion file, 0 for
// none)}. file and line are the statement that raised it
// (an %INCLUDE for a file it could not open, the call for an error in a
// body); the marks add the body line and the line that opened a block left
// open. The fatal error of the output bound is the playground's, told as
// that bound.
export function reportDiagnostics(report, limits) {
  if (!report) return [];
  const found = [];
  const bound = report.outcome.end === 'line_bound' || report.outcome.end === 'output_bound';
  for (const d of report.diagnostics) {
    if (d.hidden || (d.fatal && report.outcome.end === 'output_bound')) continue;
    const raised = placeOf(report, d.raised);
    const marks = [d.raised, d.body, d.opened].filter(Boolean).map((p) => placeOf(report, p))
        .filter((p) => p.file && p.line > 0).map(({file, line}) => ({file, line}));
    found.push({file: raised.file, line: raised.line, severity: d.severity, code: d.code, message: d.message,
                text: describe(report, d), marks, outputLine: d.output_line});
  }
  if (bound) {
    const at = placeOf(report, report.stopped ?? report.outcome.place);
    const text = boundText(report.outcome.end, limits);
    found.push({file: at.file, line: at.line, severity: 'bound', code: 0, message: text,
                text: at.shown ? `${at.shown}:${at.line} ${text}` : text, marks: [], outputLine: 0});
  }
  return found;
}

// What became of a run, in a sentence, and its kind: "ok", "errors"
// (reported, the run went on), "fatal", or "bound" (the playground stopped
// it), as the report tells it.
export function runOutcome({status, report}, limits) {
  if (!report) return {kind: status ? 'fatal' : 'ok', text: `Exit status ${status}; the module could not tell more.`};
  const {end, code} = report.outcome;
  if (end === 'line_bound' || end === 'output_bound') return {kind: 'bound', text: boundText(end, limits)};
  if (end === 'fatal') return {kind: 'fatal', text: `Fatal error P${code}: the run stopped (exit status ${status}).`};
  const shown = report.diagnostics.filter((d) => !d.hidden);
  const errors = shown.filter((d) => d.severity === 'error').length;
  const warnings = shown.filter((d) => d.severity === 'warning').length;
  const counts = [errors && `${errors} error${errors > 1 ? 's' : ''}`, warnings && `${warnings} warning${warnings > 1 ? 's' : ''}`]
      .filter(Boolean).join(', ');
  return {kind: errors ? 'errors' : 'ok', text: `Exit status ${status}` + (counts ? `; ${counts}.` : '.')};
}
