// Prints what a first visit to the page transfers: each file as it is, gzip-compressed and
// brotli-compressed (what a server sends to a browser that asks for it), and the totals.
//   node web/sizes.js SITE FILE...
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [site, ...files] = process.argv.slice(2);
const kb = (n) => (n / 1024).toFixed(0).padStart(7) + ' KB';
const total = { raw: 0, gz: 0, br: 0 };
console.log('web: file                     as is    gzip -9  brotli');
for (const f of files) {
  const data = fs.readFileSync(path.join(site, f));
  const gz = zlib.gzipSync(data, { level: 9 }).length;
  const br = zlib.brotliCompressSync(data, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  total.raw += data.length;
  total.gz += gz;
  total.br += br;
  console.log(`web:   ${f.padEnd(20)}${kb(data.length)}${kb(gz)}${kb(br)}`);
}
console.log(`web:   ${'first visit'.padEnd(20)}${kb(total.raw)}${kb(total.gz)}${kb(total.br)}` +
            ` (${(total.br / 1048576).toFixed(2)} MB with brotli, ${(total.gz / 1048576).toFixed(2)} MB with gzip)`);
