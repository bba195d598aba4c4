// A static file server for the browser build, on the loopback address only.
//   node tests/web/serve.mjs FOLDER [PORT]      (scripts/web.sh serve)
// The test imports serveFolder() and listens on a free port.
//
// It serves as a static host for the game should (docs/web.md): a file's pre-compressed copy beside it
// (FILE.br, else FILE.gz) to a browser that accepts that encoding, with Content-Encoding and
// Vary: Accept-Encoding and the original file's type; the WebAssembly as application/wasm; and an ETag
// with Cache-Control: no-cache, so that a browser asks again each time and gets 304 Not Modified for what
// it already has. The query (shoreline.wasm?v=VERSION) does not change which file is sent.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

/** Which encodings the request accepts, by name ("br", "gzip"), leaving out those given q=0. */
function accepted(header) {
  const names = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().split(';').map((s) => s.trim());
    const q = params.find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) names.add(name.toLowerCase());
  }
  return names;
}

async function readIfThere(path) {
  try {
    const info = await stat(path);
    if (!info.isFile()) return null;
    return { body: await readFile(path), info };
  } catch {
    return null;
  }
}

/** Serves `folder` on 127.0.0.1:`port` (0: any free port); resolves to the listening server. */
export function serveFolder(folder, port = 0) {
  const root = normalize(folder);
  const server = createServer(async (req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    const accepts = accepted(req.headers['accept-encoding']);
    let found = null, encoding = null;
    for (const [name, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (!accepts.has(name)) continue;
      found = await readIfThere(file + suffix);
      if (found) {
        encoding = name;
        break;
      }
    }
    if (!found) found = await readIfThere(file);
    if (!found) {
      res.writeHead(404).end();
      return;
    }
    const etag = `"${found.info.size.toString(36)}-${Math.floor(found.info.mtimeMs).toString(36)}${encoding ? '-' + encoding : ''}"`;
    const headers = {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      ETag: etag,
      Vary: 'Accept-Encoding',
    };
    if (encoding) headers['Content-Encoding'] = encoding;
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = found.body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : found.body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [folder, port] = process.argv.slice(2);
  const server = await serveFolder(folder || 'build/web', Number(port || 8080));
  console.log(`serving ${folder || 'build/web'} on http://127.0.0.1:${server.address().port}/`);
}
