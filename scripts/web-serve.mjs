// Serves the built site (build-web/site) on 127.0.0.1 as a real host should: the precompressed
// copy that the browser accepts (.br, else .gz) with Content-Encoding and Vary, application/wasm
// for the game's code (so it compiles while it downloads), a year's cache for the files whose
// names carry their content's hash and a revalidation for the others (their ETag answers 304).
//
//   node scripts/web-serve.mjs SITE_DIR [PORT]      (scripts/web --serve runs it)
// The browser test and the speed scripts import serveSite from here.
import fs from 'fs';
import http from 'http';
import path from 'path';
import { pathToFileURL } from 'url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json',
};
// Names that scripts/web gives the large files: name.<16 hex digits>.ext.
const HASHED = /\.[0-9a-f]{16}\.[a-z]+$/;

function encodingFor(accepted, file) {
  for (const [token, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (new RegExp(`(^|[ ,])${token}($|[ ,;])`).test(accepted) && fs.existsSync(file + suffix)) return [token, suffix];
  }
  return [null, ''];
}

export function serveSite(dir, port = 0) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') { res.writeHead(405); res.end(); return; }
    const url = new URL(req.url, 'http://127.0.0.1');
    let file;
    try {
      file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    } catch {
      res.writeHead(400); res.end(); return;
    }
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
    if (url.pathname.endsWith('/')) file = path.join(file, 'index.html');
    const [encoding, suffix] = encodingFor(String(req.headers['accept-encoding'] || ''), file);
    let stat;
    try {
      stat = fs.statSync(file + suffix);
      if (!stat.isFile()) throw new Error('not a file');
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }); res.end('not found\n'); return;
    }
    const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': HASHED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'ETag': etag,
      'X-Content-Type-Options': 'nosniff',
    };
    if (fs.existsSync(file + '.br') || fs.existsSync(file + '.gz')) headers['Vary'] = 'Accept-Encoding';
    if (encoding) headers['Content-Encoding'] = encoding;
    if (req.headers['if-none-match'] === etag) { res.writeHead(304, headers); res.end(); return; }
    headers['Content-Length'] = stat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') { res.end(); return; }
    fs.createReadStream(file + suffix).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: web-serve.mjs SITE_DIR [PORT]');
    process.exit(2);
  }
  const server = await serveSite(dir, Number(port || 8080));
  console.log(`web: serving ${dir} on http://127.0.0.1:${server.address().port}/  (Ctrl-C stops)`);
}
