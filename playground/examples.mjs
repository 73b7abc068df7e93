// The playground's menu of examples, read from the manual page (doc/mxp.1)
// and the example programs (examples/) each time the page is built, so that
// the menu shows what they say.
//
// A source example of the manual is an .EX block: in LANGUAGE it is named
// after its subsection, in EXAMPLES after the sentence that introduces it.
// A block introduced by "gives, in the expansion file" is what the example
// before it expands to: it becomes that example's `expected`.

import {readFileSync} from 'node:fs';
import {join} from 'node:path';

// The escapes that the manual's examples use, as text.
const ROFF_ESCAPES = {'\\e': '\\', '\\(aq': "'", '\\(dq': '"', '\\-': '-', '\\&': ''};
const GIVES = /^gives, in the expansion file:$/;

function unescapeRoff(line) {
  return line.replace(/\\(\(..|.)/g, (escape) => {
    if (!(escape in ROFF_ESCAPES)) throw new Error(`doc/mxp.1: no text for the escape ${escape} in an example`);
    return ROFF_ESCAPES[escape];
  });
}

// The .EX blocks of the manual page, each with a title and, for an
// example whose expansion the page shows, that expansion.
export function manualExamples(roff) {
  const lines = roff.split('\n');
  const found = [];
  let section = '';
  let subsection = '';
  // The text of the paragraph before the block: the last that has any.
  let paragraph = [];
  let previous = [];
  for (let i = 0; i < lines.length; ++i) {
    const line = lines[i];
    if (line.startsWith('.SH ')) [section, subsection, paragraph, previous] = [line.slice(4), '', [], []];
    else if (line.startsWith('.SS ')) [subsection, paragraph, previous] = [line.slice(4), [], []];
    else if (line.startsWith('.PP')) {
      if (paragraph.length) previous = paragraph;
      paragraph = [];
    } else if (line === '.EX') {
      const body = [];
      while (lines[++i] !== '.EE') {
        if (i >= lines.length) throw new Error('doc/mxp.1: an .EX block without its .EE');
        body.push(unescapeRoff(lines[i]));
      }
      const text = body.join('\n') + '\n';
      const intro = (paragraph.length ? paragraph : previous).join(' ').replace(/\s+/g, ' ').trim();
      if (GIVES.test(intro) && found.length) found[found.length - 1].expected = text;
      else if (section === 'LANGUAGE' || section === 'EXAMPLES')
        found.push({title: subsection || intro.replace(/:$/, ''), text});
      [paragraph, previous] = [[], []];
    } else if (!line.startsWith('.')) {
      paragraph.push(line);
    }
  }
  return found;
}

// What a fragment of the manual needs to run as a program of its own, and
// to show its point: the examples it builds on (their text before its
// own), lines around it, and option words. Every example ends with END.
const COMPLETIONS = {
  'END': {before: ['start:  nop']},
  'Macros: %MACRO, %LOCAL, %EXITM, %ENDM': {after: ['', '        COPY    ax, bx']},
  'Macro calls and arguments': {uses: ['Symbols: EQU and TEQ', 'Macros: %MACRO, %LOCAL, %EXITM, %ENDM']},
  'Conditional blocks: %IF': {options: 'DF(LEVEL,3)'},
  'Switch blocks: %SWITCH': {options: 'DF(MODE,2)'},
};
const HAS_END = /^[^;\s]*[ \t]+END\b/im;
const END_LINE = '        END\n';

// The manual's examples, each completed as a program.
export function completedExamples(manual) {
  const byTitle = new Map(manual.map((e) => [e.title, e]));
  return manual.map((e) => {
    const how = COMPLETIONS[e.title] ?? {};
    const lines = (list) => (list ?? []).map((line) => line + '\n').join('');
    const used = (how.uses ?? []).map((title) => {
      if (!byTitle.has(title)) throw new Error(`doc/mxp.1: no example "${title}" for "${e.title}"`);
      return byTitle.get(title).text + '\n';
    });
    let text = [...used, lines(how.before), e.text, lines(how.after)].join('');
    if (!HAS_END.test(text)) text += END_LINE;
    return {...e, text, options: how.options ?? ''};
  });
}

// The menu: [{title, files: [{name, text}], options, include, expected?}],
// the first file being the source.
export function readExamples(root) {
  const read = (path) => readFileSync(join(root, path), 'latin1');
  const manual = completedExamples(manualExamples(read('doc/mxp.1'))).map((e) => ({
    title: 'Manual: ' + e.title,
    files: [{name: 'example.asm', text: e.text}],
    options: e.options,
    include: '',
    ...(e.expected ? {expected: e.expected} : {}),
  }));
  return [
    {title: 'examples/hello.asm', files: [{name: 'hello.asm', text: read('examples/hello.asm')}], options: '', include: ''},
    ...manual,
    {
      title: 'examples/nasm: greet.asm with an include file, for nasm',
      files: [
        {name: 'greet.asm', text: read('examples/nasm/greet.asm')},
        {name: 'inc/dos.inc', text: read('examples/nasm/inc/dos.inc')},
      ],
      options: 'TARGET=NASM',
      include: 'inc',
    },
  ];
}
