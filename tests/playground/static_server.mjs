// A static file server on 127.0.0.1 and a free port, for the browser test:
// it serves a folder as any plain server would, and nothing else. With
// maxAge (seconds) it lets the browser keep each file that long, as many
// hosts do, so that the browser's HTTP cache may answer in its place;
// with delays ({name: ms}) it answers for those files that much later, as
// a slow network would.

import {readFile} from 'node:fs/promises';
import http from 'node:http';
import {extname, join, normalize} from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
};

// Resolves to {url, close()} once the server listens.
export function serve(dir, {maxAge = null, delays = {}} = {}) {
  const server = http.createServer(async (request, response) => {
    let path = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(dir, path));
    try {
      if (!file.startsWith(dir)) throw new Error('outside the folder');
      const body = await readFile(file);
      const delay = delays[path.slice(1)];
      if (delay) await new Promise((r) => setTimeout(r, delay));
      const headers = {'content-type': TYPES[extname(file)] ?? 'application/octet-stream'};
      if (maxAge !== null) headers['cache-control'] = `max-age=${maxAge}`;
      response.writeHead(200, headers);
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(done);
        }),
      });
    });
  });
}
